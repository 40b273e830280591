// Walks the program's web page as a user would, in headless Chromium
// (driven through the DevTools protocol), in Firefox in a window of its own
// (through WebDriver BiDi) or in WebKitGTK's MiniBrowser in a window of its
// own (through classic WebDriver and the X server: webkit.cjs), with the
// page served from its folder on 127.0.0.1 (browser.cjs). What the program
// shows is read from the page's window list (zakhodWindows) and checked on
// screenshots. Last, the page in a browser of the same engine without WebGL
// says why the program cannot run.
// Usage: node walk.cjs PAGE_FOLDER SCREENSHOT_FOLDER [chromium|firefox|webkit]
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.cjs');
const program = require('./program.cjs');
const { watchPage } = require('./loading.cjs');

const [pageFolder, shots, engine = 'chromium'] = process.argv.slice(2);
if (!pageFolder || !shots || !web.ENGINES.includes(engine)) {
    console.error(`usage: node walk.cjs PAGE_FOLDER SCREENSHOT_FOLDER [${web.ENGINES.join('|')}]`);
    process.exit(2);
}
fs.mkdirSync(shots, { recursive: true });

const VIEWPORT = { width: 1024, height: 768 };
const BACKGROUND = [51, 51, 51]; // what the page shows where no window is

const { TITLES, SPOTS, place, closeBox, expectFrame, expectClientSize } = program;
const { DIALUP, FATAL, PROGRESS, ERROR, PICTURE, VERDICT, AUTHOR, NOT_WORKING } = TITLES;
const { GO_ONLINE, SWITCH_OFF, DIALUP_BACKGROUND, DIALUP_UNCOVERED, LOGIN_FIELD, SITE_CHECK_BOX, REINSTALL,
        PROGRESS_CANCEL, CONTINUE, ERROR_OK, PICTURE_MIDDLE } = SPOTS;

let tab;
let page;
let windows, onScreen, titles, top, waitTop, stackIs, waitStack;
const waitFor = (what, holds) => tab.waitFor(what, holds);
const holdsFor = (ms, what, holds) => tab.holdsFor(ms, what, holds);

async function click(window, spot, button = 'left') {
    const [x, y] = place(window, spot);
    await page.mouse.click(x, y, { button });
}

// A key as a keyboard with the given layout sends it: key, text and code
// (Firefox is given the key alone: see press in browser.cjs).
const press = (key, options) => tab.press(key, options);
const KEYS = {
    Tab: { code: 'Tab', keyCode: 9 },
    Enter: { code: 'Enter', keyCode: 13, text: '\r' },
    Escape: { code: 'Escape', keyCode: 27 },
    ArrowDown: { code: 'ArrowDown', keyCode: 40 },
    ContextMenu: { code: 'ContextMenu', keyCode: 93 },
    F12: { code: 'F12', keyCode: 123 },
};
const pressNamed = (name, modifiers = 0) => press(name, { ...KEYS[name], modifiers });
const { SHIFT, CTRL } = web;

// Types text a character at a time as keys of the layout it belongs to;
// the Russian letters come from a Russian layout's keys.
const RUSSIAN = 'йцукенгшщзхъфывапролджэячсмитьбю';
const LATIN = 'qwertyuiop[]asdfghjkl;\'zxcvbnm,.';
async function type(text) {
    for (const ch of text) {
        const lower = ch.toLowerCase();
        const index = RUSSIAN.indexOf(lower);
        const latin = index >= 0 ? LATIN[index] : lower;
        const code = ch === ' ' ? 'Space' : /[a-z]/.test(latin) ? `Key${latin.toUpperCase()}` : undefined;
        const shift = ch !== lower ? SHIFT : 0;
        await press(ch, { text: ch, code, modifiers: shift, keyCode: latin.toUpperCase().charCodeAt(0) });
    }
}

const screenshot = (name) => tab.screenshot(name);
const pixel = (x, y) => tab.pixel(x, y);
const isBackground = (rgb) => rgb.every((v, i) => Math.abs(v - BACKGROUND[i]) <= 2);

// Centred on the page by its frame, drawn where the window list says: a
// pixel inside the client area is the window's, and for a window alone on
// the page, a pixel just outside the frame is the page's.
async function expectCentred(window) {
    const [x, y, w, h] = window.frame;
    const dx = x + w / 2 - VIEWPORT.width / 2;
    const dy = y + h / 2 - VIEWPORT.height / 2;
    if (Math.abs(dx) > 1 || Math.abs(dy) > 1)
        throw new Error(`${window.title} is not centred by its frame: frame ${window.frame} on a page of ${VIEWPORT.width}x${VIEWPORT.height}`);
    const inside = await waitFor(`${window.title} to be drawn`, async () => {
        const rgb = await pixel(window.client[0] + 3, window.client[1] + window.client[3] - 3);
        return isBackground(rgb) ? null : rgb;
    });
    // Over another window the page shows that window around it.
    const alone = (await onScreen()).length === 1;
    const outside = await pixel(x - 2, y + h / 2);
    if (alone && !isBackground(outside))
        throw new Error(`${window.title}: the page left of its frame is ${outside}, not the page's own colour ${BACKGROUND}`);
    return inside;
}

async function chooseFromMenu(steps) {
    await waitFor('a context menu', async () => (await windows()).some((w) => w.kind === 'menu'));
    for (let i = 0; i < steps; ++i)
        await pressNamed('ArrowDown');
    await pressNamed('Enter');
    await waitFor('the context menu to close', async () => !(await windows()).some((w) => w.kind === 'menu'));
}

let menuOpenings = 0;
async function openMenuEntry(steps) {
    const dialup = await waitTop(DIALUP, 1);
    await click(dialup, DIALUP_BACKGROUND[menuOpenings++ % DIALUP_BACKGROUND.length], 'right');
    await chooseFromMenu(steps);
}

const steps = [];
const step = (name, run) => steps.push({ name, run });
const timings = {};

step('the page opens with its title and icon, shows the download as it goes, and starts the program', async () => {
    const title = await page.title();
    if (title !== 'Заход к провайдеру в сети')
        throw new Error(`the page's title is "${title}"`);
    const icon = await page.evaluate(async () => {
        const link = document.querySelector('link[rel=icon]');
        const answer = await fetch(link.href);
        return [answer.status, Array.from(new Uint8Array(await answer.arrayBuffer()).slice(0, 4))];
    });
    if (icon[0] !== 200 || icon[1].join() !== '0,0,1,0')
        throw new Error(`the page's icon is not an icon file: ${icon}`);
    // The site's settings send the module's brotli copy, under the module's
    // type; WebKitGTK's network library here asks for gzip and deflate only,
    // and gets the gzip copy.
    const encoding = engine === 'webkit' ? 'gzip' : 'br';
    const wasm = await page.evaluate(async () => {
        const answer = await fetch('zakhod.wasm', { method: 'HEAD' });
        return [answer.status, answer.headers.get('Content-Encoding'), answer.headers.get('Content-Type')];
    });
    if (wasm.join() !== `200,${encoding},application/wasm`)
        throw new Error(`zakhod.wasm came as [status, Content-Encoding, Content-Type] ${JSON.stringify(wasm)}, not [200, "${encoding}", "application/wasm"]`);
    await waitFor('the program to run', () => page.evaluate(() => document.body.dataset.state === 'running'));
    // Of a compressed download the page can count only the bytes it has
    // read, which must come to the whole module.
    const progress = await page.evaluate(() => {
        const bar = document.getElementById('progress');
        return [bar.value, bar.max, document.getElementById('progress-text').textContent];
    });
    const [, read, total = read] = (/^([\d,]+)(?: из ([\d,]+))? МБ$/.exec(progress[2]) ?? []).map((n) => n && Number(n.replace(',', '.')));
    const whole = fs.statSync(`${pageFolder}/zakhod.wasm`).size / 1048576;
    if (!(Math.abs(read - whole) <= 0.05 && Math.abs(total - whole) <= 0.05))
        throw new Error(`the download's progress did not reach the module's ${whole.toFixed(2)} MB: ${progress}`);
});

step('the dial-up window appears alone, active and centred, with a title bar', async () => {
    const dialup = await waitTop(DIALUP, 1);
    expectFrame(dialup, true);
    expectClientSize(dialup, 325, 295);
    await expectCentred(dialup);
    timings.firstWindowMs = await page.evaluate(() => performance.now());
    await screenshot('dialup');
});

step('typing goes into the fields, Cyrillic included, and Tab moves through the components in order', async () => {
    const dialup = await top();
    await click(dialup, LOGIN_FIELD);
    await waitFor('Edit1 to have the focus', async () => (await top()).focus.name === 'Edit1');
    await type('vasya Пупкин');
    await waitFor('Edit1 to hold "vasya Пупкин"', async () => (await top()).focus.text === 'vasya Пупкин');
    // WebKitGTK has no name for the key Shift+Tab gives (GTK's ISO_Left_Tab:
    // 'Unidentified', with the code 'Tab'), and the program reads a key by
    // its name: there the walk leaves out the step to Button1 and back, and
    // the next step's Tab goes to Button1 from the same place.
    const order = [['Tab', 0, 'Edit2'], ['Tab', 0, 'CheckBox1'], ['Tab', 0, 'CheckBox2'],
                   ['Tab', 0, 'Button1'], ['Tab', SHIFT, 'CheckBox2']];
    for (const [key, modifiers, name] of engine === 'webkit' ? order.slice(0, 3) : order) {
        await pressNamed(key, modifiers);
        await waitFor(`${name} to have the focus`, async () => (await top()).focus.name === name);
    }
    await screenshot('typed');
});

step('a check box shows its hint when the pointer rests on it', async () => {
    const dialup = await top();
    const hinted = async () => (await windows()).some((w) => w.kind === 'hint');
    if (await hinted())
        throw new Error('a hint is shown before the pointer rests anywhere');
    const [x, y] = place(dialup, SITE_CHECK_BOX);
    await page.mouse.move(x, y);
    await waitFor('the hint of CheckBox1', hinted);
    await screenshot('hint');
    await page.mouse.move(x, dialup.frame[1] - 20);
    await waitFor('the hint to go', async () => !(await hinted()));
});

step('keys the program has no use for stay the browser\'s', async () => {
    // WebDriver's keyboard (Firefox's, WebKit's) presses Ctrl as a key of its
    // own, which is left out.
    await page.evaluate(() => {
        window.keysSeen = [];
        window.addEventListener('keydown', (e) => e.key === 'Control' || window.keysSeen.push([e.key, e.ctrlKey, e.defaultPrevented]));
    });
    await pressNamed('F12');
    await press('l', { code: 'KeyL', modifiers: CTRL, keyCode: 76 });
    await pressNamed('Tab');
    const seen = await waitFor('three keys to reach the page', async () => {
        const keys = await page.evaluate(() => window.keysSeen);
        return keys.length >= 3 ? keys : null;
    });
    const expected = [['F12', false, false], ['l', true, false], ['Tab', false, true]];
    if (JSON.stringify(seen) !== JSON.stringify(expected))
        throw new Error(`keys [key, ctrl, taken by the program]: ${JSON.stringify(seen)}, expected ${JSON.stringify(expected)}`);
    await waitFor('Button1 to have the focus after Tab', async () => (await top()).focus.name === 'Button1');
});

step('the line fault by clicks: the window beneath takes no input, and one Отмена takes the four windows away', async () => {
    const dialup = await top();
    await click(dialup, GO_ONLINE);
    const fatal = await waitTop(FATAL, 2);
    expectFrame(fatal, true);
    expectClientSize(fatal, 308, 109);
    await expectCentred(fatal);
    await screenshot('fatal-error');

    // A right-click and a click on the dial-up window, and a drag of its
    // title bar (which moves it, as window managers on Linux let it), leave
    // "Fatal Error!" on top and active, with no menu: the title bar of
    // "Fatal Error!" still shows where the dial-up window lay beneath it.
    const titleSpot = [fatal.frame[0] + 30, fatal.frame[1] + 10];
    const titleColour = JSON.stringify(await pixel(...titleSpot));
    await click(dialup, DIALUP_UNCOVERED[0], 'right');
    const [tx, ty] = [dialup.frame[0] + 60, dialup.frame[1] + 10];
    await page.mouse.move(tx, ty);
    await page.mouse.down();
    await page.mouse.move(tx + 60, ty + 40, { steps: 5 });
    await page.mouse.up();
    await click(dialup, DIALUP_UNCOVERED[1]);
    // Nor does a click where a close box would be: "Fatal Error!" has none.
    await page.mouse.click(...closeBox(fatal));
    await holdsFor(600, 'the window beneath takes no input and Fatal Error! stays on top', async () => {
        const list = await windows();
        return list.length === 2 && list[0].title === FATAL && list[0].active
               && JSON.stringify(await pixel(...titleSpot)) === titleColour;
    });

    await click(fatal, REINSTALL);
    const first = await waitTop(PROGRESS, 3);
    await click(first, PROGRESS_CANCEL);
    const warning = await waitTop(ERROR, 4);
    expectClientSize(warning, 280, 127);
    await expectCentred(warning);
    await click(warning, CONTINUE);
    const second = await waitTop(PROGRESS, 5);
    await waitStack(PROGRESS, ERROR, PROGRESS, FATAL, DIALUP);
    if (JSON.stringify(second.client) !== JSON.stringify(first.client))
        throw new Error(`the second progress window ${second.client} is not over the first ${first.client}`);
    await screenshot('line-fault');
    await click(second, PROGRESS_CANCEL);
    await waitTop(DIALUP, 1);
});

step('the line fault by Enter, to its collapse', async () => {
    await waitFor('Зайти к провайдеру! to have the focus', async () => (await top()).focus.name === 'Button3');
    for (const [title, count] of [[FATAL, 2], [PROGRESS, 3], [ERROR, 4], [PROGRESS, 5]]) {
        await pressNamed('Enter');
        await waitTop(title, count);
    }
    await pressNamed('Enter');
    await waitTop(DIALUP, 1);
});

step('Enter pressed four times at once opens the four windows of the line fault, none lost', async () => {
    await waitFor('Зайти к провайдеру! to have the focus', async () => (await top()).focus.name === 'Button3');
    for (let i = 0; i < 4; ++i)
        await pressNamed('Enter');
    await waitStack(PROGRESS, ERROR, PROGRESS, FATAL, DIALUP);
    await pressNamed('Enter');
    await waitTop(DIALUP, 1);
});

step('the context menu\'s three windows and their ways out, by mouse and by the menu key', async () => {
    await openMenuEntry(1); // "Если ты поверил..."
    const picture = await waitTop(PICTURE, 2);
    expectFrame(picture, false);
    expectClientSize(picture, 400, 591);
    await expectCentred(picture);
    await screenshot('picture');
    await click(picture, PICTURE_MIDDLE);
    await holdsFor(400, 'a left click leaves the picture window', () => stackIs(PICTURE, DIALUP));
    await click(picture, PICTURE_MIDDLE, 'right');
    await chooseFromMenu(1); // "б... блин!!!"
    await waitTop(DIALUP, 1);

    // The menu key opens the same menu. WebDriver has no menu key: Firefox
    // and WebKit are given Shift+F10, the program's other key for its menu.
    if (engine === 'firefox' || engine === 'webkit')
        await press('F10', { code: 'F10', keyCode: 121, modifiers: SHIFT });
    else
        await pressNamed('ContextMenu');
    await chooseFromMenu(2); // "Кто придумал эту хрень?!"
    const author = await waitTop(AUTHOR, 2);
    expectClientSize(author, 344, 254);
    await screenshot('author');
    await pressNamed('Enter');
    await waitStack(VERDICT, AUTHOR, DIALUP);
    await screenshot('verdict');
    await pressNamed('Enter');
    await waitTop(DIALUP, 1);

    await openMenuEntry(3); // "Так что это не работает?"
    const dumb = await waitTop(NOT_WORKING, 2);
    expectClientSize(dumb, 268, 128);
    await screenshot('not-working');
    await pressNamed('Enter');
    await waitTop(DIALUP, 1);

    await openMenuEntry(4); // "Выход"
    const error = await waitTop(ERROR, 2);
    expectClientSize(error, 248, 129);
    await page.mouse.click(...closeBox(error));
    await waitTop(DIALUP, 1);
    await holdsFor(500, 'the program runs on after the close box of Error!', () => stackIs(DIALUP));
});

step('Выключить, then ОК of Error!, ends the program: the page says so, and nothing is left running', async () => {
    await click(await top(), SWITCH_OFF);
    const error = await waitTop(ERROR, 2);
    await screenshot('switch-off');
    await click(error, ERROR_OK);
    await waitFor('the page to say that the program has ended',
                  () => page.evaluate(() => document.body.dataset.state === 'ended' && !document.getElementById('ended').hidden));
    const status = await page.evaluate(() => [document.body.dataset.exitStatus, !!document.querySelector('canvas')]);
    if (status[0] !== '0' || status[1])
        throw new Error(`after the end: exit status ${status[0]}, canvas still there: ${status[1]}`);
    await screenshot('ended');
    // In the second after: no callback of the page's script at all, and
    // next to no work (in Chromium counting what the browser does for the
    // page too: styles, layout, painting, collecting its garbage).
    const work = await tab.workDuring(1000);
    console.log(`in the second after the end: ${work.calls} callbacks of the page's script, ${work.scriptMs.toFixed(1)} ms in them`
                + (work.taskMs === undefined ? '' : `, ${work.taskMs.toFixed(1)} ms of the page's tasks`));
    const spent = Math.max(work.scriptMs, work.taskMs ?? 0);
    if (spent > 50)
        throw new Error(`the ended page still works ${Math.round(spent)} ms a second`);
    if (work.calls > 0)
        throw new Error(`the ended page's script still runs: ${work.calls} callbacks in a second`);
});

step('the ended page links to the licences of what the page carries, each of which the site has', async () => {
    const listed = await page.evaluate(async () => {
        const link = [...document.querySelectorAll('#ended a')].find((a) => a.offsetParent !== null);
        if (!link)
            return { error: 'the ended page shows no link to the licences' };
        const answer = await fetch(link.href);
        const list = new DOMParser().parseFromString(await answer.text(), 'text/html');
        const files = [...list.querySelectorAll('li a')].map((a) => new URL(a.getAttribute('href'), answer.url).href);
        const found = await Promise.all(files.map(async (file) => {
            const text = await (await fetch(file)).text();
            return { file, ok: text.length > 200 && !/^\s*</.test(text), text: text.slice(0, 2000) };
        }));
        return { status: answer.status, found };
    });
    if (listed.error || listed.status !== 200)
        throw new Error(listed.error || `the licences' page answered ${listed.status}`);
    const missing = listed.found.filter((f) => !f.ok).map((f) => f.file);
    if (missing.length)
        throw new Error(`licences listed but not there: ${missing}`);
    for (const [what, pattern] of [['the program\'s GPL', /GNU GENERAL PUBLIC LICENSE\s+Version 3/],
                                   ['the toolkit\'s LGPL', /GNU LESSER GENERAL PUBLIC LICENSE\s+Version 3/],
                                   ['the faces\' licences', /SIL OPEN FONT LICENSE/i]])
        if (!listed.found.some((f) => pattern.test(f.text)))
            throw new Error(`the licences' page lists no text of ${what}`);
});

step('Запустить снова starts the program afresh, and the dial-up window\'s close box ends it', async () => {
    await page.click('#restart');
    const dialup = await waitTop(DIALUP, 1);
    await expectCentred(dialup);
    await page.mouse.click(...closeBox(dialup));
    await waitFor('the program to end', () => page.evaluate(() => document.body.dataset.state === 'ended'));
});

// The picture window's photograph is fetched once the dial-up window has
// been painted. Opened before it has arrived (here it is held back at the
// browser), the window opens once it has, with the photograph whole: in
// each tenth of the window from top to bottom a good part of the pixels
// are the photograph's own (the window's texts cover up to half of one).
// A fetch that fails is the program's report of a broken resource, without
// the window, and the next opening fetches it again. Chromium only: the
// DevTools protocol holds the request.
const PHOTOGRAPH = 'old-lady.bmp';
function photographPixels() {
    const bmp = fs.readFileSync(path.join(pageFolder, PHOTOGRAPH));
    const offset = bmp.readUInt32LE(10), width = bmp.readInt32LE(18), height = bmp.readInt32LE(22);
    const stride = Math.ceil((width * 3) / 4) * 4;
    return { width, height, at: (x, y) => {
        const i = offset + (height - 1 - y) * stride + x * 3;
        return [bmp[i + 2], bmp[i + 1], bmp[i]];
    } };
}

step('the picture window opened before its photograph has arrived opens once it has, with the photograph whole, '
     + 'and a failed fetch is reported and fetched again', async () => {
    if (!tab.devtools) {
        console.log('skipped: only Chromium\'s DevTools protocol can hold a request here');
        return;
    }
    const held = [];
    const paused = (event) => held.push(event.requestId);
    const errorsBefore = tab.errors.length;
    tab.devtools.on('Fetch.requestPaused', paused);
    // The page's service worker keeps the photograph since the first visit;
    // this is about the network, so the page goes past it.
    await tab.devtools.send('Network.enable');
    await tab.devtools.send('Network.setBypassServiceWorker', { bypass: true });
    await tab.devtools.send('Fetch.enable', { patterns: [{ urlPattern: `*/${PHOTOGRAPH}` }] });
    try {
        await page.click('#restart');
        await waitTop(DIALUP, 1);
        const openWaiting = async () => {
            await waitFor(`the program to ask for ${PHOTOGRAPH}`, () => held.length > 0);
            await openMenuEntry(1); // "Если ты поверил..."
            await holdsFor(500, 'the picture window waits for its photograph, the dial-up window as it was',
                           () => stackIs(DIALUP));
        };
        await openWaiting();
        for (const requestId of held.splice(0))
            await tab.devtools.send('Fetch.failRequest', { requestId, errorReason: 'ConnectionFailed' });
        const report = await waitFor('the report that the photograph could not be fetched', async () =>
            (await windows()).find((w) => w.kind === 'other' && w.title === 'zakhod' && w.active));
        if (!(await stackIs(DIALUP)))
            throw new Error(`with the photograph missing, the windows are ${JSON.stringify(await titles())}`);
        await screenshot('picture-not-fetched');
        await page.mouse.click(...closeBox(report));
        await waitFor('the report to close', async () => (await windows()).every((w) => w.kind !== 'other'));
        await waitTop(DIALUP, 1);

        await openWaiting();
        for (const requestId of held.splice(0))
            await tab.devtools.send('Fetch.continueRequest', { requestId });
        const picture = await waitTop(PICTURE, 2);
        expectClientSize(picture, 400, 591);
        await expectCentred(picture);
        const [x, y, width, height] = picture.client;
        const drawn = await tab.pixels({ x, y, width, height });
        const photograph = photographPixels();
        const dx = (photograph.width - width) / 2, dy = (photograph.height - height) / 2;
        for (let band = 0; band < 10; ++band) {
            let same = 0, all = 0;
            for (let row = Math.floor((band * height) / 10); row < Math.floor(((band + 1) * height) / 10); ++row)
                for (let column = 0; column < width; ++column, ++all) {
                    const want = photograph.at(column + dx, row + dy);
                    const got = drawn[row * width + column];
                    same += got.every((v, i) => Math.abs(v - want[i]) <= 2) ? 1 : 0;
                }
            if (same < all / 4)
                throw new Error(`tenth ${band + 1} of the picture window is not the photograph: ${same} of ${all} pixels are`);
        }
        await screenshot('picture-fetched');
        await click(picture, PICTURE_MIDDLE, 'right');
        await chooseFromMenu(1); // "б... блин!!!"
        const dialup = await waitTop(DIALUP, 1);
        await page.mouse.click(...closeBox(dialup));
        await waitFor('the program to end', () => page.evaluate(() => document.body.dataset.state === 'ended'));
    } finally {
        // The browser's own word on the failed request is no error of the page.
        const failedLoad = /old-lady\.bmp|net::ERR_CONNECTION_FAILED/;
        tab.errors.splice(errorsBefore, Infinity, ...tab.errors.slice(errorsBefore).filter((text) => !failedLoad.test(text)));
        tab.devtools.off('Fetch.requestPaused', paused);
        for (const requestId of held)
            await tab.devtools.send('Fetch.continueRequest', { requestId }).catch(() => {});
        await tab.devtools.send('Fetch.disable');
        await tab.devtools.send('Network.setBypassServiceWorker', { bypass: false });
    }
});

// The page in a browser of the same engine without WebGL, through which
// the toolkit draws every window: it says why the program cannot run, in
// words drawn on the page, before it downloads the program.
const withoutWebGL = (url) => ({
    name: 'without WebGL the page says in words that the program cannot run, and downloads nothing',
    run: async () => {
        // Watched from its start: the program's first frame must never show.
        const bare = await web.open(engine, url, { viewport: VIEWPORT, webgl: false, shots,
                                                   prepare: (opened) => opened.evaluateOnNewDocument(watchPage) });
        try {
            await bare.waitFor('the page to give up', () => bare.ask(() => document.body.dataset.state === 'failed'));
            const seen = await bare.ask(() => {
                const notice = document.getElementById('failed');
                const reason = document.getElementById('failure');
                const box = (element) => {
                    const { x, y, width, height } = element.getBoundingClientRect();
                    return { x: Math.floor(x), y: Math.floor(y), width: Math.ceil(width), height: Math.ceil(height) };
                };
                return {
                    text: notice.hidden ? '' : notice.innerText,
                    line: box(notice.firstElementChild),
                    reason: box(reason),
                    canvas: !!document.querySelector('canvas'),
                    loaded: performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname),
                    firstFrameShown: !document.getElementById('first-frame').hidden || window.zakhodLoadWatch?.firstFrameShownAt != null,
                    webgl: !!document.createElement('canvas').getContext('webgl'),
                };
            });
            if (seen.webgl)
                throw new Error('the browser has WebGL after all');
            if (seen.firstFrameShown)
                throw new Error('the program\'s first frame was shown where the program cannot run');
            if (!/Программа не запустилась/.test(seen.text) || !/WebGL/.test(seen.text))
                throw new Error(`the page's notice does not say that WebGL is missing: "${seen.text}"`);
            const program = seen.loaded.filter((name) => /zakhod\.(js|wasm)$/.test(name));
            if (seen.canvas || program.length)
                throw new Error(`the page gave up late: canvas still there ${seen.canvas}, downloaded ${program}`);
            // The words are drawn: the notice's lines are not all the page's colour.
            for (const box of [seen.line, seen.reason]) {
                const inked = (await bare.pixels(box)).filter((rgb) => !isBackground(rgb)).length;
                if (inked < box.height * 4)
                    throw new Error(`the notice's line at ${JSON.stringify(box)} is blank: ${inked} pixels not the page's colour`);
            }
            const others = bare.errors.filter((text) => !text.startsWith('zakhod:'));
            if (others.length)
                throw new Error(`errors besides the page's own notice:\n  ${others.join('\n  ')}`);
        } finally {
            await web.within(web.PATIENCE_MS, bare.screenshot('without-webgl'), 'no screenshot').catch(() => {});
            await bare.close();
        }
    },
});

web.walkPage(pageFolder, async (site) => {
    let failures = 0;
    tab = await web.open(engine, site.url, { viewport: VIEWPORT, shots });
    ({ windows, onScreen, titles, top, waitTop, stackIs, waitStack } = program.windowsOf(tab));
    page = tab.page;
    try {
        failures += await web.runSteps(steps, { onFailure: (number) => screenshot(`failed-${number}`) });
        if (tab.errors.length) {
            ++failures;
            console.log(`FAIL: the page's console has errors:\n  ${tab.errors.join('\n  ')}`);
        } else {
            console.log('ok: no error in the page\'s console');
        }
        if (timings.firstWindowMs)
            console.log(`time from opening the page to the dial-up window drawn: ${Math.round(timings.firstWindowMs)} ms`);
    } finally {
        await tab.close();
    }
    return failures + await web.runSteps([withoutWebGL(site.url)]);
});
