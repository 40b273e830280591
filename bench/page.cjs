// The page benchmark's runs (bench/page.sh sets up the folder it serves):
// each page folder, and the plain page after it, opened in a browser context
// of its own in headless Chromium as a phone: 412 x 915 at 2.625 device
// pixels to the pixel, mobile and touch, the processor slowed 4x, the cache
// off and the network throttled by the DevTools protocol. Prints median
// [min–max] of the runs for each network profile, the page's download and
// the targets, and writes every run's figures to the results file.
// Usage: node page.cjs --runs N --site SITE_FOLDER --results FILE PAGE_FOLDER...
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const web = require('../tests/web/browser.cjs');

const DIALUP = 'Заход к провайдеру в сети...';
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const CPU_SLOWDOWN = 4;
// Lighthouse's mobile preset counts a kilobit as 1024 bits; the DevTools
// protocol takes bytes a second. Its latency is added to each request, not
// to each round trip of the connection's set-up, so a real network of the
// same figures is slower still.
const KBIT = 1024 / 8;
const PROFILES = [
    { name: 'Slow 4G', latency: 150, downloadThroughput: 1.6 * 1024 * KBIT, uploadThroughput: 750 * KBIT },
    { name: '4G', latency: 40, downloadThroughput: 9 * 1024 * KBIT, uploadThroughput: 1.5 * 1024 * KBIT },
    { name: 'unthrottled', latency: 0, downloadThroughput: -1, uploadThroughput: -1 },
];
const TARGETS = {
    'Slow 4G': { firstWindow: 1500, answering: 11000 },
    '4G': { firstWindow: 500, answering: 2500 },
};
const DOWNLOAD_TARGET = 2.0e6; // bytes, brotli
// A run that has not answered by then has failed: the slowest page
// measured, the uncompressed one on Slow 4G, takes about a minute.
const RUN_MS = 180000;

function argument(name) {
    const index = process.argv.indexOf(name);
    if (index < 0 || index + 1 >= process.argv.length)
        throw new Error(`${name} is missing`);
    const value = process.argv[index + 1];
    process.argv.splice(index, 2);
    return value;
}
const runs = Number(argument('--runs'));
const siteFolder = argument('--site');
const resultsFile = argument('--results');
const pages = process.argv.slice(2);

// Put into the page before its own scripts: when the first-frame picture is
// painted (element timing), and when the program first lists the dial-up
// window, asked at every frame and, between frames, every few milliseconds.
function watchPage(dialup) {
    const marks = { firstFrame: null, answering: null };
    Object.defineProperty(window, 'benchMarks', { value: marks });
    new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
            if (entry.identifier === 'first-frame' && marks.firstFrame === null)
                marks.firstFrame = entry.renderTime || entry.loadTime;
        }
    }).observe({ type: 'element', buffered: true });
    const listed = () => {
        if (marks.answering !== null)
            return true;
        try {
            if (window.zakhodWindows && window.zakhodWindows().some((w) => w.title === dialup))
                marks.answering = performance.now();
        } catch {
            // The window list asked for before the program has started.
        }
        return marks.answering !== null;
    };
    const everyFrame = () => listed() || requestAnimationFrame(everyFrame);
    const everyFewMs = () => listed() || setTimeout(everyFewMs, 5);
    everyFrame();
    everyFewMs();
}

// Opens `url` in a fresh context of `browser` as the phone on `profile`
// and returns once `done` (a function run in the page) holds.
async function openAsPhone(browser, profile, url, done) {
    const context = await browser.createBrowserContext();
    try {
        const page = await context.newPage();
        const devtools = await page.createCDPSession();
        await page.setViewport(PHONE);
        await devtools.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
        await devtools.send('Network.enable');
        await devtools.send('Network.setCacheDisabled', { cacheDisabled: true });
        await devtools.send('Network.emulateNetworkConditions', {
            offline: false, latency: profile.latency,
            downloadThroughput: profile.downloadThroughput, uploadThroughput: profile.uploadThroughput,
        });
        const errors = [];
        page.on('pageerror', (error) => errors.push(String(error)));
        page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
        await page.evaluateOnNewDocument(watchPage, DIALUP);
        await page.goto(url, { waitUntil: 'domcontentloaded', timeout: RUN_MS });
        await page.waitForFunction(done, { timeout: RUN_MS, polling: 100 })
            .catch((error) => { throw new Error(`${error.message}; the page's errors: ${errors.join('; ') || 'none'}`); });
        // What the page asked for before the program answered: the first
        // download. What the program fetches after its first paint is not.
        return await page.evaluate(() => ({ marks: { ...window.benchMarks }, pictureLoaded: window.benchPictureLoaded,
                                            failure: document.getElementById('failure')?.textContent,
                                            first: [location.pathname, ...performance.getEntriesByType('resource')
                                                .filter((entry) => window.benchMarks.answering === null || entry.startTime <= window.benchMarks.answering)
                                                .map((entry) => new URL(entry.name).pathname)] }));
    } finally {
        await context.close();
    }
}

async function measurePage(browser, profile, url) {
    // A page that says the program could not start has failed at once.
    const { marks, failure, first } = await openAsPhone(browser, profile, url,
                                                 () => window.benchMarks.answering !== null || document.body?.dataset.state === 'failed');
    if (marks.answering === null)
        throw new Error(`the page says the program did not start: ${failure}`);
    const firstWindow = marks.firstFrame === null ? marks.answering : Math.min(marks.firstFrame, marks.answering);
    return { firstWindow, answering: marks.answering, byPicture: marks.firstFrame !== null && marks.firstFrame < marks.answering, first };
}

async function measurePlain(browser, profile, url) {
    const { pictureLoaded } = await openAsPhone(browser, profile, url, () => window.benchPictureLoaded !== undefined);
    return pictureLoaded;
}

// The requests of the access log since `from` bytes: path, status and bytes sent.
function requestsSince(log, from) {
    const text = fs.readFileSync(log).subarray(from).toString();
    return text.split('\n').filter(Boolean).map((line) => {
        const [, file, status, bytes] = /"GET (\S+) [^"]*" (\d+) (\d+)/.exec(line) ?? [];
        return { file, status: Number(status), bytes: Number(bytes) };
    }).filter((request) => request.file);
}

const compressedSize = (command, file) => {
    const run = spawnSync(command, [...(command === 'brotli' ? ['-q', '11'] : ['-9', '-n']), '-c', file], { maxBuffer: 1 << 28 });
    if (run.status !== 0)
        throw new Error(`${command} failed on ${file}: ${run.stderr}`);
    return run.stdout.length;
};

// What the page fetched on its first visit before the program answered
// (the paths in `first`): each file's size raw, with
// gzip -9 and with brotli -q 11, and the bytes the server sent for it. A
// picture is compressed already and sent as it is, so it counts raw in all.
const PICTURE = /\.(png|jpe?g|gif|webp|avif)$/i;
function download(folder, prefix, requests, first) {
    const files = new Map();
    for (const { file, status, bytes } of requests) {
        if (!file.startsWith(prefix) || !first.includes(file.split('?')[0]))
            continue;
        const name = decodeURIComponent(file.split('?')[0].slice(prefix.length)) || 'index.html';
        const local = path.join(folder, name);
        if (status !== 200 || !fs.existsSync(local) || files.has(name))
            continue;
        const raw = fs.statSync(local).size;
        const picture = PICTURE.test(name);
        files.set(name, { name, raw, gzip: picture ? raw : compressedSize('gzip', local),
                          brotli: picture ? raw : compressedSize('brotli', local), sent: bytes });
    }
    const list = [...files.values()];
    const sum = (key) => list.reduce((total, file) => total + file[key], 0);
    return { files: list, raw: sum('raw'), gzip: sum('gzip'), brotli: sum('brotli'), sent: sum('sent') };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${Math.round(value)}`;
const spread = (values) => values.length ? `${ms(median(values))} [${ms(Math.min(...values))}–${ms(Math.max(...values))}]` : 'failed';
const megabytes = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;
const pad = (text, width) => String(text).padEnd(width);

async function main() {
    const site = await web.serve(siteFolder);
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true,
        // As the page's tests open it (tests/web/browser.cjs).
        args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
        handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false,
    });
    const results = pages.map((folder) => ({ folder, download: null, runs: {} }));
    const load = [os.loadavg()];
    try {
        for (const profile of PROFILES) {
            for (let run = 1; run <= runs; ++run) {
                // The pages take turns, so that what else the machine does
                // falls on each alike.
                for (const [index, result] of results.entries()) {
                    const figures = (result.runs[profile.name] ??= { page: [], plain: [], failures: [] });
                    const from = fs.statSync(site.accessLog).size;
                    try {
                        figures.page.push(await measurePage(browser, profile, `${site.url}${index + 1}/`));
                        result.download ??= download(result.folder, `/${index + 1}/`, requestsSince(site.accessLog, from),
                                                     figures.page.at(-1).first);
                        figures.plain.push(await measurePlain(browser, profile, `${site.url}plain/`));
                    } catch (error) {
                        figures.failures.push(error.message);
                        console.log(`${result.folder}, ${profile.name}, run ${run}: failed: ${error.message}`);
                    }
                    const last = figures.page.at(-1);
                    if (last && figures.page.length + figures.failures.length === run)
                        console.log(`${result.folder}, ${profile.name}, run ${run}: first window ${ms(last.firstWindow)} ms`
                                    + ` (${last.byPicture ? 'its picture' : 'the program'}), answering ${ms(last.answering)} ms,`
                                    + ` plain page ${figures.plain.length === run ? ms(figures.plain.at(-1)) : '-'} ms`);
                }
            }
        }
    } finally {
        await browser.close();
        site.stop();
    }
    load.push(os.loadavg());
    fs.writeFileSync(resultsFile, JSON.stringify({ machine: { cpus: os.availableParallelism(), load }, results }, null, 2));

    console.log(`\nThe page as a phone opens it: ${PHONE.width}x${PHONE.height} at ${PHONE.deviceScaleFactor}, touch,`
                + ` processor ${CPU_SLOWDOWN}x slower, no cache; ms from navigation start, median [min–max] of ${runs} runs`);
    const header = [pad('page', 28), pad('network', 12), pad('first window', 32), pad('answering', 22), pad('plain page', 18)];
    console.log(header.join(''));
    for (const result of results) {
        for (const profile of PROFILES) {
            const figures = result.runs[profile.name];
            const byPicture = figures.page.filter((run) => run.byPicture).length;
            console.log([pad(result.folder, 28), pad(profile.name, 12),
                         pad(`${spread(figures.page.map((run) => run.firstWindow))}${byPicture ? ` (picture ${byPicture}/${figures.page.length})` : ''}`, 32),
                         pad(spread(figures.page.map((run) => run.answering)), 22),
                         pad(spread(figures.plain), 18),
                         figures.failures.length ? `${figures.failures.length} failed` : ''].join(''));
        }
    }
    console.log('\nThe first download (the files the page fetched before the program answered; sent: what the server sent for them)');
    for (const { folder, download: got } of results) {
        if (!got) {
            console.log(`${folder}: not measured (no run finished)`);
            continue;
        }
        const wasm = got.files.find((file) => file.name === 'zakhod.wasm');
        console.log(`${folder}: ${got.files.length} files, ${megabytes(got.raw)} raw, ${megabytes(got.gzip)} gzip -9,`
                    + ` ${megabytes(got.brotli)} brotli -q 11, sent ${megabytes(got.sent)};`
                    + ` zakhod.wasm ${wasm ? `${megabytes(wasm.raw)}, ${megabytes(wasm.gzip)}, ${megabytes(wasm.brotli)}` : 'not fetched'}`);
        console.log(`  ${got.files.map((file) => `${file.name} ${file.sent}`).join(', ')}`);
    }
    console.log('\nTargets');
    for (const result of results) {
        const verdict = (value, target) => (value === undefined ? 'not measured' : value <= target ? 'met' : 'not met');
        const lines = [];
        for (const [name, target] of Object.entries(TARGETS)) {
            const figures = result.runs[name];
            const first = figures.page.length ? median(figures.page.map((run) => run.firstWindow)) : undefined;
            const answering = figures.page.length ? median(figures.page.map((run) => run.answering)) : undefined;
            lines.push(`first window on ${name} ≤ ${target.firstWindow} ms: ${first === undefined ? '-' : ms(first)}, ${verdict(first, target.firstWindow)}`);
            lines.push(`answering on ${name} ≤ ${target.answering} ms: ${answering === undefined ? '-' : ms(answering)}, ${verdict(answering, target.answering)}`);
        }
        const brotli = result.download?.brotli;
        lines.push(`first download ≤ ${megabytes(DOWNLOAD_TARGET)} brotli: ${brotli === undefined ? '-' : megabytes(brotli)}, ${verdict(brotli, DOWNLOAD_TARGET)}`);
        console.log(`${result.folder}:\n  ${lines.join('\n  ')}`);
    }
    console.log(`\nMachine: ${os.availableParallelism()} processors (nproc); load average ${load.map((l) => l.map((v) => v.toFixed(2)).join(' ')).join(' before, ')} after`);
    return results.some((result) => Object.values(result.runs).some((figures) => figures.failures.length)) ? 1 : 0;
}

main().then((code) => process.exit(code), (error) => {
    console.error(error);
    process.exit(1);
});
