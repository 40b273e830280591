// The page while the program is on its way, in headless Chromium over a
// network slowed so that the module takes seconds to arrive: the program's
// first frame stands at once where the program then draws its window, the
// same picture pixel for pixel at 1 and 2 device pixels to the pixel; the
// wait is shown by the pointer with a mouse and by a line filling to its end
// on a touch screen; a click or tap made on the picture lands in the program
// exactly once; the phone's keyboard is asked for inside the touch; and
// after a first visit the page is an installable app that works offline.
//   const loading = require('./loading.cjs');
//   failures += await loading.walkLoading(pageFolder, shotsFolder);
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.cjs');
const program = require('./program.cjs');

const { TITLES, SPOTS, place } = program;
const { DIALUP, FATAL } = TITLES;
// About 6 Mbit/s: the module takes some seconds, the picture a moment.
const SLOW_NETWORK = { offline: false, latency: 40, downloadThroughput: 750000, uploadThroughput: 190000 };
const DESKTOP_VIEWPORT = { width: 1024, height: 768 };
const PHONE_VIEWPORT = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
// The dial-up window's client area (its description's size).
const DIALUP_CLIENT = { width: 325, height: 295 };

// Watches the page from its start: when the first frame is first shown, how
// far the progress line has filled each time it changed, and for every
// focus an INPUT element takes, whether a trusted touch was being
// dispatched at that moment.
function watchPage() {
    const seen = { firstFrameShownAt: null, filled: [], keyboardFocus: [] };
    Object.defineProperty(window, 'zakhodLoadWatch', { value: seen });
    let touch = null;
    for (const type of ['touchstart', 'touchend'])
        window.addEventListener(type, (event) => { touch = event; }, { capture: true });
    document.addEventListener('focusin', (event) => {
        if (event.target.tagName === 'INPUT')
            seen.keyboardFocus.push({ during: !!touch && touch.isTrusted && touch.eventPhase !== Event.NONE, touch: touch?.type });
    }, { capture: true });
    new MutationObserver(() => {
        const picture = document.getElementById('first-frame');
        if (picture && !picture.hidden && seen.firstFrameShownAt === null)
            seen.firstFrameShownAt = performance.now();
        const filled = /scaleX\(([\d.]+)\)/.exec(document.querySelector('#progress-line div')?.style.transform ?? '');
        if (filled && Number(filled[1]) !== seen.filled[seen.filled.length - 1])
            seen.filled.push(Number(filled[1]));
    }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['hidden', 'style'] });
}

// Opens the page on a slow network with the watcher in place.
function openSlowly(url, viewport, shots) {
    return web.open('chromium', url, {
        viewport, shots,
        prepare: async (page, devtools) => {
            await devtools.send('Network.enable');
            await devtools.send('Network.setCacheDisabled', { cacheDisabled: true });
            await devtools.send('Network.emulateNetworkConditions', SLOW_NETWORK);
            await page.evaluateOnNewDocument(watchPage);
        },
    });
}

// The first frame as the page shows it, while the program is still loading.
async function shownFirstFrame(tab) {
    const shown = await tab.waitFor('the first frame to be shown while the program loads', () => tab.ask(() => {
        const picture = document.getElementById('first-frame');
        if (picture.hidden || !picture.complete || !picture.naturalWidth)
            return null;
        const { x, y, width, height } = picture.getBoundingClientRect();
        return { box: { x, y, width, height }, state: document.body.dataset.state, cursor: getComputedStyle(picture).cursor,
                 line: getComputedStyle(document.getElementById('progress-line')).display,
                 source: picture.currentSrc };
    }));
    if (shown.state !== 'loading')
        throw new Error(`the first frame was first seen with the page ${shown.state}: the network is not slow enough to see it`);
    return shown;
}

// The dial-up window's client area as the picture shows it: its frame's
// sides alike, the title bar the rest of the top.
function clientOf(box) {
    const side = (box.width - DIALUP_CLIENT.width) / 2;
    const top = box.height - DIALUP_CLIENT.height - side;
    return { client: [box.x + side, box.y + top, DIALUP_CLIENT.width, DIALUP_CLIENT.height] };
}

async function programRuns(tab) {
    await tab.waitFor('the program to replace its first frame', () => tab.ask(() =>
        document.body.dataset.state === 'running' && document.getElementById('first-frame').hidden));
}

async function walkLoading(pageFolder, shotsFolder) {
    const site = await web.serve(pageFolder);
    const steps = [];
    const step = (name, run) => steps.push({ name, run });
    const wasmBytes = fs.statSync(path.join(pageFolder, 'zakhod.wasm')).size;
    const shots = path.join(shotsFolder, 'loading');
    fs.mkdirSync(shots, { recursive: true });
    let tab;
    const closeTab = async () => {
        await tab?.close();
        tab = null;
    };

    for (const deviceScaleFactor of [1, 2]) {
        step(`at ${deviceScaleFactor}x the first frame is shown at once, with the pointer saying the program is on its way, and is the program's own frame pixel for pixel`, async () => {
            tab = await openSlowly(site.url, { ...DESKTOP_VIEWPORT, deviceScaleFactor }, shots);
            const shown = await shownFirstFrame(tab);
            if (shown.cursor !== 'progress')
                throw new Error(`the pointer over the first frame is "${shown.cursor}", not the program's "progress"`);
            if (shown.line !== 'none')
                throw new Error('the progress line shows with a mouse, where the pointer says it');
            if (!shown.source.endsWith(`first-frame-${deviceScaleFactor}x.png`))
                throw new Error(`at ${deviceScaleFactor}x the page shows ${shown.source}`);
            const before = await tab.page.screenshot({ clip: shown.box, encoding: 'base64' });
            await programRuns(tab);
            const windows = await tab.windows();
            const frame = [shown.box.x, shown.box.y, shown.box.width, shown.box.height];
            if (windows.length !== 1 || windows[0].title !== DIALUP || windows[0].frame.join() !== frame.join())
                throw new Error(`the program's first window is not where its first frame stood (${frame}): ${JSON.stringify(windows)}`);
            const after = await tab.page.screenshot({ clip: shown.box, encoding: 'base64' });
            if (before !== after) {
                fs.writeFileSync(path.join(shots, `first-frame-${deviceScaleFactor}x-before.png`), Buffer.from(before, 'base64'));
                fs.writeFileSync(path.join(shots, `first-frame-${deviceScaleFactor}x-after.png`), Buffer.from(after, 'base64'));
                throw new Error(`at ${deviceScaleFactor}x the program's first frame differs from the picture shown before it (both in ${shots})`);
            }
            await closeTab();
        });
    }

    step('a click on the first frame while loading lands in the program once: the check box it hits is checked', async () => {
        tab = await openSlowly(site.url, DESKTOP_VIEWPORT, shots);
        const shown = await shownFirstFrame(tab);
        await tab.page.mouse.click(...place(clientOf(shown.box), SPOTS.SITE_CHECK_BOX));
        await programRuns(tab);
        const focus = await tab.waitFor('the check box to have the focus', async () => {
            const [dialup] = await tab.windows();
            return dialup?.focus?.name === 'CheckBox1' ? dialup.focus : null;
        });
        if (focus.checked !== true)
            throw new Error('the check box clicked while loading is not checked: the click was lost or given twice');
        await closeTab();
    });

    step('keys typed while loading reach the program once and in order: Tab to the login field, then its text', async () => {
        tab = await openSlowly(site.url, DESKTOP_VIEWPORT, shots);
        await shownFirstFrame(tab);
        await tab.page.keyboard.press('Tab');
        await tab.page.keyboard.type('ab');
        if (await tab.ask(() => document.body.dataset.state !== 'loading'))
            throw new Error('the program ran before the keys were typed: the network is not slow enough');
        await programRuns(tab);
        const focus = await tab.waitFor('the login field to hold what was typed', async () => {
            const [dialup] = await tab.windows();
            return dialup?.focus?.name === 'Edit1' && dialup.focus.text.length >= 2 ? dialup.focus : null;
        });
        if (focus.text !== 'ab')
            throw new Error(`the login field holds "${focus.text}", not "ab": keys were lost, doubled or out of order`);
        await closeTab();
    });

    step('as a phone: a line fills to the module\'s whole size, and a tap on Зайти к провайдеру! while loading opens one Fatal Error!', async () => {
        tab = await openSlowly(site.url, PHONE_VIEWPORT, shots);
        const { windowsOf } = program;
        const { waitStack, stackIs } = windowsOf(tab);
        const shown = await shownFirstFrame(tab);
        if (shown.line === 'none')
            throw new Error('a touch screen shows no progress line while the program loads');
        const [x, y] = place(clientOf(shown.box), SPOTS.GO_ONLINE);
        await tab.devtools.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
        await tab.devtools.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        const total = await tab.ask(() => Number(document.getElementById('progress-line').dataset.bytes));
        if (total !== wasmBytes)
            throw new Error(`the progress line counts to ${total} bytes, the module has ${wasmBytes}`);
        await programRuns(tab);
        // Filled in steps as the module arrived, never back, to the end.
        const filled = await tab.ask(() => window.zakhodLoadWatch.filled);
        const steps = filled.filter((v) => v > 0 && v < 1).length;
        if (filled[filled.length - 1] !== 1 || steps < 3 || filled.some((v, i) => i && v < filled[i - 1]))
            throw new Error(`the progress line did not fill in steps to its end: ${filled.slice(0, 5)} ... ${filled.slice(-3)}`);
        await waitStack(FATAL, DIALUP);
        await tab.holdsFor(1000, 'one Fatal Error! over the dial-up window', () => stackIs(FATAL, DIALUP));
        await tab.screenshot('tapped-while-loading');
        await closeTab();
    });

    step('as a phone: a tap into the login field gives the keyboard\'s element the focus inside the touch', async () => {
        tab = await web.open('chromium', site.url, { viewport: PHONE_VIEWPORT, shots, prepare: (page) => page.evaluateOnNewDocument(watchPage) });
        const { waitTop } = program.windowsOf(tab);
        const dialup = await waitTop(DIALUP, 1);
        await programRuns(tab);
        const [x, y] = place(dialup, SPOTS.LOGIN_FIELD);
        await tab.devtools.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
        await tab.devtools.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        await tab.waitFor('the login field to have the focus', async () => (await waitTop(DIALUP, 1)).focus.name === 'Edit1');
        const focus = await tab.ask(() => window.zakhodLoadWatch.keyboardFocus);
        if (!focus.length || !focus[0].during || focus[0].touch !== 'touchend')
            throw new Error(`the keyboard's element was not focused inside the touch's end: ${JSON.stringify(focus)}`);
        // Installable: a manifest with its icons and a worker that serves the page.
        await tab.waitFor('the service worker to control the page', () => tab.ask(() => !!navigator.serviceWorker.controller));
        const { installabilityErrors } = await tab.devtools.send('Page.getInstallabilityErrors');
        if (installabilityErrors.length)
            throw new Error(`the page cannot be installed: ${JSON.stringify(installabilityErrors)}`);
        // Offline, with the server gone: a reload still starts the program.
        site.stop();
        await tab.page.reload();
        await waitTop(DIALUP, 1);
        await tab.screenshot('offline');
        await closeTab();
    });

    step('after a first visit a new build of the page is taken: its files are kept, the old build\'s dropped, and the next visit runs it', async () => {
        // A build of its own to change: the page as built, then a new one.
        const folder = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'zakhod-builds-'));
        const ownSite = await web.serve((fs.cpSync(pageFolder, folder, { recursive: true }), folder));
        try {
            tab = await web.open('chromium', ownSite.url, { viewport: DESKTOP_VIEWPORT, shots });
            const { waitTop } = program.windowsOf(tab);
            await waitTop(DIALUP, 1);
            await tab.waitFor('the service worker to control the page', () => tab.ask(() => !!navigator.serviceWorker.controller));
            const [first] = await tab.ask(() => caches.keys());
            // What a new build changes: the page's script, and so the worker's list.
            const renew = (name, change) => {
                fs.writeFileSync(path.join(folder, name), change(fs.readFileSync(path.join(folder, name), 'utf8')));
                for (const copy of ['.br', '.gz'])
                    fs.rmSync(path.join(folder, name + copy), { force: true });
            };
            renew('zakhod-page.js', (text) => `${text}\n// the next build\n`);
            renew('sw.js', (text) => text.replace(first, `${first}-next`));
            await tab.page.reload();
            await waitTop(DIALUP, 1);
            await tab.waitFor('the new build\'s files to be kept and the old build\'s dropped', async () =>
                JSON.stringify(await tab.ask(() => caches.keys())) === JSON.stringify([`${first}-next`]));
            await tab.page.reload();
            await waitTop(DIALUP, 1);
            const script = await tab.ask(async () => (await caches.match('zakhod-page.js')).text());
            const served = await tab.ask(async () => (await fetch('zakhod-page.js')).text());
            if (!script.endsWith('// the next build\n') || served !== script)
                throw new Error('the next visit does not run the new build\'s script');
            await closeTab();
        } finally {
            ownSite.stop();
            fs.rmSync(folder, { recursive: true, force: true });
        }
    });

    try {
        return await web.runSteps(steps, { onFailure: (number) => tab?.screenshot(`failed-loading-${number}`) });
    } finally {
        await closeTab();
        site.stop();
    }
}

module.exports = { walkLoading, watchPage };
