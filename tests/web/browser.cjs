// What the walks of the program's page share: the page's folder served on
// 127.0.0.1, a browser of either engine opened on it (Chromium driven through
// the DevTools protocol, Firefox through WebDriver BiDi, both by
// puppeteer-core), and what a walk asks of the page: waits, the program's
// window list, pixels, screenshots, keys, how much the page still works, and
// the errors in its console; and the runner of a walk's steps.
//
//   const web = require('./browser.cjs');
//   const site = await web.serve(folder);
//   const tab = await web.open('firefox', site.url, { viewport, shots });
//   const failed = await web.runSteps([{ name, run }], { onFailure });
//   await tab.close(); site.stop();
// or web.walkPage(folder, async (site) => failures), which serves the folder
// and ends the process with the outcome.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const ENGINES = ['chromium', 'firefox', 'webkit'];
// How long a wait waits, how long the page is given to answer a question
// (a frozen page never answers), and how long a step may take in all.
const PATIENCE_MS = 10000;
const ANSWER_MS = 3000;
const STEP_MS = 30000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// `promise`, or a failure saying `what` if it has not settled in `ms`.
function within(ms, promise, what) {
    let timer;
    const late = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(what)), ms);
    });
    return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// What is still running when the walk ends, however it ends (a signal
// included): the exit hook stops it. Puppeteer's own exit hook kills the
// browsers; open() sets the one that removes a browser's profile after it.
const running = new Set();
process.on('exit', () => running.forEach((child) => child.kill()));
for (const [signal, number] of [['SIGINT', 2], ['SIGTERM', 15], ['SIGHUP', 1]])
    process.on(signal, () => process.exit(128 + number));

function child(command, args, options) {
    const started = spawn(command, args, options);
    running.add(started);
    started.on('exit', () => running.delete(started));
    return started;
}

// The page's folder is served as a site serving the page serves it: by nginx
// with the site settings shipped beside the page (packaging/web/), which
// send the compressed copies the build writes. The settings file is included
// as it is, so what the walks load is what those settings send.
const SITE_SETTINGS = path.resolve(__dirname, '../../packaging/web/nginx-site.conf');
const NGINX = process.env.NGINX || '/usr/sbin/nginx';
const NGINX_MODULES = process.env.NGINX_MODULES || '/usr/lib/nginx/modules';

// A port of 127.0.0.1 nothing listens on now.
function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.on('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

// Whether anything answers a request for `url`.
function answers(url) {
    return new Promise((resolve) => {
        const request = http.get(url, (response) => {
            response.resume();
            resolve(true);
        });
        request.setTimeout(ANSWER_MS, () => request.destroy());
        request.on('error', () => resolve(false));
    });
}

// nginx's settings for one server of `folder` on `port`, with everything it
// writes kept in `temp`. Run as root, its workers would take another user,
// who may not read the folder: they stay root.
function nginxSettings(folder, port, temp) {
    const at = (name) => JSON.stringify(path.join(temp, name));
    return `daemon off;
master_process on;
worker_processes 1;
${process.getuid?.() === 0 ? 'user root root;' : ''}
pid ${at('nginx.pid')};
lock_file ${at('nginx.lock')};
error_log ${at('error.log')} warn;
load_module ${JSON.stringify(path.join(NGINX_MODULES, 'ngx_http_brotli_static_module.so'))};
events { worker_connections 256; }
http {
    access_log ${at('access.log')};
    client_body_temp_path ${at('body')};
    proxy_temp_path ${at('proxy')};
    fastcgi_temp_path ${at('fastcgi')};
    uwsgi_temp_path ${at('uwsgi')};
    scgi_temp_path ${at('scgi')};
    sendfile on;
    server {
        listen 127.0.0.1:${port};
        root ${JSON.stringify(path.resolve(folder))};
        include ${JSON.stringify(SITE_SETTINGS)};
    }
}
`;
}

// Serves `folder` with nginx on a free port of 127.0.0.1, until stop() or
// the end of the process; its settings, logs and temporary files are in a
// folder of its own, removed when it ends. `accessLog` is where it logs each
// request (nginx's combined format), as it comes.
async function serve(folder) {
    const temp = fs.mkdtempSync(path.join(os.tmpdir(), 'zakhod-nginx-'));
    const removeTemp = () => fs.rmSync(temp, { recursive: true, force: true });
    process.on('exit', removeTemp);
    const settings = path.join(temp, 'nginx.conf');
    const said = () => {
        try {
            return fs.readFileSync(path.join(temp, 'error.log'), 'utf8').trim();
        } catch {
            return '';
        }
    };
    try {
        // Another program can take the port between the look and nginx's
        // start: then another port is tried.
        for (let attempt = 1; ; ++attempt) {
            const port = await freePort();
            const url = `http://127.0.0.1:${port}/`;
            fs.writeFileSync(settings, nginxSettings(folder, port, temp));
            const server = child(NGINX, ['-p', temp, '-c', settings, '-e', path.join(temp, 'error.log')],
                                 { stdio: ['ignore', 'ignore', 'pipe'] });
            let stderr = '';
            server.stderr.on('data', (data) => { stderr += data; });
            const ended = new Promise((resolve) => {
                server.on('error', (error) => resolve(String(error)));
                server.on('exit', (code, signal) => resolve(`nginx ended with ${signal ?? code}`));
            });
            let waiting = true;
            const started = await within(PATIENCE_MS, Promise.race([
                ended.then((how) => ({ how })),
                (async () => {
                    while (waiting) {
                        if (await answers(url))
                            return { up: true };
                        await sleep(20);
                    }
                    return {};
                })(),
            ]), `nginx did not answer on ${url}: ${said() || stderr}`)
                .catch((error) => { server.kill(); throw error; })
                .finally(() => { waiting = false; });
            if (started.up) {
                server.on('exit', () => {
                    removeTemp();
                    process.off('exit', removeTemp);
                });
                return { url, stop: () => server.kill(), accessLog: path.join(temp, 'access.log') };
            }
            const why = `${started.how}: ${said() || stderr.trim()}`;
            if (!/Address already in use/.test(why) || attempt === 3)
                throw new Error(why);
        }
    } catch (error) {
        removeTemp();
        process.off('exit', removeTemp);
        throw error;
    }
}

// A private X display for a browser with a window, as the desktop tests
// start theirs: no network listener, kept when its last client leaves.
async function startDisplay(width, height) {
    const server = child('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset'],
                         { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let said = '';
    server.stderr.on('data', (data) => { said += data; });
    const number = await within(PATIENCE_MS, new Promise((resolve, reject) => {
        let read = '';
        server.on('error', reject);
        server.stdio[3].on('data', (data) => {
            read += data;
            if (read.includes('\n'))
                resolve(read.trim());
        });
        server.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}: ${said}`)));
    }), 'Xvfb did not start');
    return { display: `:${number}`, stop: () => server.kill() };
}

// Put into every document the tab loads before the page's own scripts:
// counts the callbacks the page's script gets from timers, animation frames
// and event listeners, and the time they take, so that a walk can tell
// whether anything still runs in the page.
function meterScriptWork() {
    const meter = { calls: 0, ms: 0 };
    Object.defineProperty(window, 'zakhodWalkMeter', { value: meter });
    const metered = (callback) => function (...args) {
        const start = performance.now();
        try {
            return callback.apply(this, args);
        } finally {
            meter.calls += 1;
            meter.ms += performance.now() - start;
        }
    };
    for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame', 'queueMicrotask']) {
        const original = window[name];
        window[name] = function (callback, ...rest) {
            return original.call(window, typeof callback === 'function' ? metered(callback) : callback, ...rest);
        };
    }
    // One stand-in for each listener, which removing the listener finds again.
    const standIns = new WeakMap();
    const standIn = (listener) => {
        if (!standIns.has(listener))
            standIns.set(listener, metered(function (event) {
                return typeof listener === 'function' ? listener.call(this, event) : listener.handleEvent(event);
            }));
        return standIns.get(listener);
    };
    const { addEventListener, removeEventListener } = EventTarget.prototype;
    EventTarget.prototype.addEventListener = function (type, listener, options) {
        const callable = typeof listener === 'function' || (listener !== null && typeof listener === 'object');
        return addEventListener.call(this, type, callable ? standIn(listener) : listener, options);
    };
    EventTarget.prototype.removeEventListener = function (type, listener, options) {
        return removeEventListener.call(this, type, standIns.get(listener) ?? listener, options);
    };
}

// Modifier bits of a key, as the DevTools protocol counts them.
const ALT = 1;
const CTRL = 2;
const SHIFT = 8;
const MODIFIER_KEYS = [[CTRL, 'Control'], [ALT, 'Alt'], [SHIFT, 'Shift']];

// Opens `url` in a new browser of `engine`, one tab the size of `viewport`.
// Chromium runs headless; Firefox runs in a window on an X display of its
// own, which only a window has WebGL in (through Mesa), unless `webgl` is
// false: then it runs headless and without WebGL, as Chromium does then.
// Screenshots go to `shots`. The tab collects the errors of the page's
// console and prints its other messages.
async function open(engine, url, { viewport, webgl = true, shots, prepare } = {}) {
    if (!ENGINES.includes(engine))
        throw new Error(`no such engine: ${engine} (${ENGINES.join(' or ')})`);
    // WebKit is driven over classic WebDriver, which puppeteer does not speak.
    if (engine === 'webkit')
        return require('./webkit.cjs').open(url, { viewport, webgl, shots },
                                            { Tab, startDisplay, child, within, freePort, meterScriptWork, MODIFIER_KEYS, PATIENCE_MS });
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), `zakhod-${engine}-`));
    const common = { userDataDir: profile, defaultViewport: viewport, handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false };
    let display;
    let browser;
    try {
        if (engine === 'chromium') {
            browser = await puppeteer.launch({
                ...common,
                executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                headless: true,
                args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--disable-background-networking',
                       '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
                       ...(webgl ? [] : ['--disable-webgl', '--disable-3d-apis'])],
            });
        } else {
            if (webgl)
                display = await startDisplay(viewport.width + 256, viewport.height + 256);
            browser = await puppeteer.launch({
                ...common,
                browser: 'firefox',
                executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
                // Headless Firefox has no WebGL here; the setting makes sure
                // of it wherever it might.
                headless: !webgl,
                env: display ? { ...process.env, DISPLAY: display.display } : process.env,
                extraPrefsFirefox: webgl ? {} : { 'webgl.disabled': true },
            });
        }
    } catch (error) {
        display?.stop();
        fs.rmSync(profile, { recursive: true, force: true });
        throw error;
    }
    // The profile goes with the browser, at the latest when the walk ends.
    const removeProfile = () => fs.rmSync(profile, { recursive: true, force: true });
    process.on('exit', removeProfile);
    const close = async () => {
        await within(PATIENCE_MS, browser.close(), 'the browser did not close').catch(() => browser.process()?.kill('SIGKILL'));
        display?.stop();
        removeProfile();
        process.off('exit', removeProfile);
    };
    try {
        const page = await browser.newPage();
        // Chromium also tells how long its tasks take (style, layout,
        // painting and collecting garbage included), which no script in the
        // page can see.
        const devtools = engine === 'chromium' ? await page.createCDPSession() : null;
        await devtools?.send('Performance.enable');
        await page.evaluateOnNewDocument(meterScriptWork);
        const errors = [];
        const messages = [];
        // Firefox passes on what the page's script logs and its uncaught
        // errors, Chromium also the browser's own messages (WebGL's among
        // them). Every message is kept, for the toolkit's warnings.
        page.on('console', (message) => {
            messages.push(message.text());
            if (message.type() === 'error')
                errors.push(message.text());
            else
                console.log(`page ${message.type()}: ${message.text().slice(0, 300)}`);
        });
        page.on('pageerror', (error) => errors.push(String(error)));
        // What a walk sets up before the page opens (a slow network, a
        // script watching the page from its start): prepare(page, devtools).
        await prepare?.(page, devtools);
        await page.goto(url);
        return new Tab({ engine, browser, page, devtools, errors, messages, shots, close });
    } catch (error) {
        await close();
        throw error;
    }
}

// A browser's tab on the page: `engine`, `browser`, `page` (puppeteer's),
// `errors` and `messages` (of the page's console so far) and `close()`, and
// the questions below.
class Tab {
    constructor(fields) {
        Object.assign(this, fields);
    }

    // `run(page)` in the page, or a failure if the page does not answer.
    ask(run, ...args) {
        return within(ANSWER_MS, this.page.evaluate(run, ...args), 'the page does not answer');
    }

    // What the program shows, topmost first (the page's zakhodWindows).
    windows() {
        return this.ask(() => (window.zakhodWindows ? window.zakhodWindows() : []));
    }

    // Polls until `holds` returns a true value, which it returns; fails
    // after PATIENCE_MS naming what it waited for and the windows it saw
    // last, and at once if the page stops answering.
    async waitFor(what, holds) {
        const deadline = Date.now() + PATIENCE_MS;
        for (;;) {
            const result = await within(Math.max(deadline - Date.now(), 0) + ANSWER_MS, holds(), 'the page does not answer')
                .catch((error) => { throw new Error(`${error.message}, while waiting for ${what}`); });
            if (result)
                return result;
            if (Date.now() > deadline) {
                const seen = await this.windows().then((list) => JSON.stringify(list.filter((w) => w.kind === 'window').map((w) => w.title)),
                                                       () => 'none: the page does not answer');
                throw new Error(`waited ${PATIENCE_MS / 1000} s for ${what}; windows seen, topmost first: ${seen}`);
            }
            await sleep(50);
        }
    }

    // Checks that `holds` stays true for `ms` while polled.
    async holdsFor(ms, what, holds) {
        const deadline = Date.now() + ms;
        while (Date.now() < deadline) {
            const holding = await within(ANSWER_MS, holds(), 'the page does not answer')
                .catch((error) => { throw new Error(`${error.message}, while checking that ${what}`); });
            if (!holding)
                throw new Error(`${what}: no longer so; on screen, topmost first: ${JSON.stringify(await this.windows())}`);
            await sleep(50);
        }
    }

    async screenshot(name) {
        await this.page.screenshot({ path: path.join(this.shots, `${name}.png`) });
    }

    // The colours ([r, g, b]) of the page's pixels in a box ({ x, y,
    // width, height }), row by row, on a fresh screenshot.
    async pixels(box) {
        const shot = await this.page.screenshot({ clip: box, encoding: 'base64', type: 'png' });
        const rgba = await this.ask((png) => new Promise((done, fail) => {
            const image = new Image();
            image.onload = () => {
                const canvas = document.createElement('canvas');
                canvas.width = image.width;
                canvas.height = image.height;
                const painter = canvas.getContext('2d');
                painter.drawImage(image, 0, 0);
                done(Array.from(painter.getImageData(0, 0, image.width, image.height).data));
            };
            image.onerror = () => fail(new Error('the screenshot is no picture'));
            image.src = `data:image/png;base64,${png}`;
        }), shot);
        const colours = [];
        for (let i = 0; i < rgba.length; i += 4)
            colours.push(rgba.slice(i, i + 3));
        return colours;
    }

    // The colour of the page's pixel at x, y.
    async pixel(x, y) {
        return (await this.pixels({ x, y, width: 1, height: 1 }))[0];
    }

    // Presses and releases a key with `modifiers` (CTRL, SHIFT, ALT) held.
    // Chromium is given the key as a keyboard of the layout it belongs to
    // sends it: its key, the text it types, and its `code` and `keyCode`
    // (for Cyrillic, the Russian layout's keys). Firefox is driven through
    // WebDriver, whose keys are only their key values: it makes up the code
    // for a Latin character and none for a Cyrillic one, and has no menu
    // key ('ContextMenu' fails). A key that types text is named by it.
    async press(key, { text, code, modifiers = 0, keyCode } = {}) {
        if (this.devtools) {
            const common = { key, code: code ?? key, modifiers, windowsVirtualKeyCode: keyCode ?? 0 };
            await this.devtools.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...common });
            await this.devtools.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
            return;
        }
        const held = MODIFIER_KEYS.filter(([bit]) => modifiers & bit).map(([, name]) => name);
        for (const name of held)
            await this.page.keyboard.down(name);
        // Puppeteer names the keypad's Enter so; WebDriver's Return is the main one.
        await this.page.keyboard.press(key === 'Enter' ? '\uE006' : key);
        for (const name of held.reverse())
            await this.page.keyboard.up(name);
    }

    // What the page does in the next `ms`: the callbacks its script gets
    // and the time they take, and in Chromium the time of all its tasks.
    async workDuring(ms) {
        const read = async () => ({
            script: await this.ask(() => ({ ...window.zakhodWalkMeter })),
            tasks: this.devtools && (await this.devtools.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value,
        });
        const before = await read();
        await sleep(ms);
        const after = await read();
        return {
            calls: after.script.calls - before.script.calls,
            scriptMs: after.script.ms - before.script.ms,
            taskMs: this.devtools ? (after.tasks - before.tasks) * 1000 : undefined,
        };
    }
}

// Runs the steps ({ name, run }) in order, each bounded by STEP_MS, and stops
// at the first that fails, as the steps of a walk build on one another;
// `onFailure(number)` (from 1) is given PATIENCE_MS to record what the
// page showed. Prints how each went and returns how many failed (0 or 1).
async function runSteps(steps, { onFailure } = {}) {
    for (const [index, { name, run }] of steps.entries()) {
        const start = Date.now();
        try {
            await within(STEP_MS, run(), `the step did not end in ${STEP_MS / 1000} s`);
            console.log(`ok: ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
        } catch (error) {
            console.log(`FAIL: ${name}\n  ${error.message}`);
            if (onFailure)
                await within(PATIENCE_MS, onFailure(index + 1), 'no answer').catch(() => {});
            return 1;
        }
    }
    return 0;
}

// Serves `folder`, runs `walk(site)`, which returns how many checks failed,
// and ends the process with the outcome: 0 when all passed.
function walkPage(folder, walk) {
    (async () => {
        const site = await serve(folder);
        let failures;
        try {
            failures = await walk(site);
        } finally {
            site.stop();
        }
        console.log(failures ? `${failures} failed` : 'all passed');
        process.exit(failures ? 1 : 0);
    })().catch((error) => {
        console.error(error);
        process.exit(1);
    });
}

module.exports = { ENGINES, PATIENCE_MS, ALT, CTRL, SHIFT, serve, open, runSteps, walkPage, within };
