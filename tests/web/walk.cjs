// Walks the program's web page in headless Chromium as a user would: the
// page is served from its folder by Python's web server on 127.0.0.1 and
// driven through the DevTools protocol. What the program shows is read from
// the page's window list (zakhodWindows) and checked on screenshots.
// Usage: node walk.cjs PAGE_FOLDER SCREENSHOT_FOLDER
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [pageFolder, shots] = process.argv.slice(2);
if (!pageFolder || !shots) {
    console.error('usage: node walk.cjs PAGE_FOLDER SCREENSHOT_FOLDER');
    process.exit(2);
}
fs.mkdirSync(shots, { recursive: true });

const VIEWPORT = { width: 1024, height: 768 };
const PATIENCE_MS = 10000;
const BACKGROUND = [51, 51, 51]; // what the page shows where no window is

const DIALUP = 'Заход к провайдеру в сети...';
const FATAL = 'Fatal Error!';
const PROGRESS = 'Переустановка Windows';
const ERROR = 'Error!';
const PICTURE = 'LAMER!!!';
const VERDICT = 'LAMER!!!';
const AUTHOR = 'Эту хрень придумал - Я!!!';
const NOT_WORKING = 'Неумный, да?';

// Places in a window's client area, as its description lays them out.
const GO_ONLINE = [260, 204];
const SWITCH_OFF = [52, 204];
// Spots of the dial-up window's background, whose menu they show. Two
// clicks in a row at one spot would make a double click, which shows none.
const DIALUP_BACKGROUND = [[300, 140], [250, 139], [200, 138], [150, 140], [20, 150]];
const DIALUP_UNCOVERED = [[250, 58], [200, 58]]; // spots that no failure window covers
const LOGIN_FIELD = [110, 96];
const SITE_CHECK_BOX = [140, 152];
const REINSTALL = [156, 92];
const PROGRESS_CANCEL = [101, 84];
const CONTINUE = [140, 108];
const ERROR_OK = [125, 108];
const PICTURE_MIDDLE = [200, 300];

let page;
let client;
let failures = 0;
const consoleErrors = [];

function serve(folder) {
    return new Promise((resolve, reject) => {
        const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
                             { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
        server.on('error', reject);
        server.stdout.on('data', (data) => {
            const port = /port (\d+)/.exec(String(data));
            if (port)
                resolve({ server, url: `http://127.0.0.1:${port[1]}/` });
        });
        server.on('exit', (code) => reject(new Error(`the web server ended with ${code}`)));
    });
}

const windows = () => page.evaluate(() => (window.zakhodWindows ? window.zakhodWindows() : []));
const onScreen = async () => (await windows()).filter((w) => w.kind === 'window');
const titles = async () => (await onScreen()).map((w) => w.title);
const top = async () => (await onScreen())[0];

// Polls until `holds` returns a true value, which it returns; fails after
// PATIENCE_MS naming what it waited for and what it saw last.
async function waitFor(what, holds) {
    const deadline = Date.now() + PATIENCE_MS;
    let seen;
    for (;;) {
        const result = await holds();
        if (result)
            return result;
        if (Date.now() > deadline) {
            seen = JSON.stringify(await titles().catch(() => 'nothing'));
            throw new Error(`waited ${PATIENCE_MS / 1000} s for ${what}; windows seen, topmost first: ${seen}`);
        }
        await new Promise((r) => setTimeout(r, 50));
    }
}

// Checks that `holds` stays true for `ms` while polled.
async function holdsFor(ms, what, holds) {
    const deadline = Date.now() + ms;
    while (Date.now() < deadline) {
        if (!(await holds()))
            throw new Error(`${what}: no longer so; on screen, topmost first: ${JSON.stringify(await windows())}`);
        await new Promise((r) => setTimeout(r, 50));
    }
}

// Waits for `title` to be the top window and the active one.
async function waitTop(title, count) {
    return waitFor(`${title} to be the active window on top` + (count ? ` of ${count}` : ''), async () => {
        const list = await onScreen();
        const first = list[0];
        return first && first.title === title && first.active && (!count || list.length === count) ? first : null;
    });
}

const stackIs = async (...expected) => JSON.stringify(await titles()) === JSON.stringify(expected);
const waitStack = (...expected) => waitFor(`windows ${JSON.stringify(expected)}`, () => stackIs(...expected));

function place(window, [x, y]) {
    return [window.client[0] + x, window.client[1] + y];
}

async function click(window, spot, button = 'left') {
    const [x, y] = place(window, spot);
    await page.mouse.click(x, y, { button });
}

// A key as a keyboard with the given layout sends it: key, text and code.
async function press(key, { text, code, modifiers = 0, keyCode } = {}) {
    const common = { key, code: code ?? key, modifiers, windowsVirtualKeyCode: keyCode ?? 0 };
    await client.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...common });
    await client.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
}
const KEYS = {
    Tab: { code: 'Tab', keyCode: 9 },
    Enter: { code: 'Enter', keyCode: 13, text: '\r' },
    Escape: { code: 'Escape', keyCode: 27 },
    ArrowDown: { code: 'ArrowDown', keyCode: 40 },
    ContextMenu: { code: 'ContextMenu', keyCode: 93 },
    F12: { code: 'F12', keyCode: 123 },
};
const pressNamed = (name, modifiers = 0) => press(name, { ...KEYS[name], modifiers });
const SHIFT = 8;
const CTRL = 2;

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

async function screenshot(name) {
    await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

// The colour of the page's pixel at x, y on a fresh screenshot.
async function pixel(x, y) {
    const shot = await page.screenshot({ clip: { x, y, width: 1, height: 1 }, encoding: 'base64', type: 'png' });
    return page.evaluate((png) => new Promise((done) => {
        const image = new Image();
        image.onload = () => {
            const canvas = document.createElement('canvas');
            canvas.width = canvas.height = 1;
            const painter = canvas.getContext('2d');
            painter.drawImage(image, 0, 0);
            done(Array.from(painter.getImageData(0, 0, 1, 1).data.slice(0, 3)));
        };
        image.src = `data:image/png;base64,${png}`;
    }), shot);
}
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

function expectFrame(window, framed) {
    const [fx, fy, fw, fh] = window.frame;
    const [cx, cy, cw, ch] = window.client;
    const left = cx - fx, top = cy - fy, right = fx + fw - cx - cw, bottom = fy + fh - cy - ch;
    if (framed ? !(top > left && left > 0 && right === left && bottom === left) : left || top || right || bottom)
        throw new Error(`${window.title} should have ${framed ? 'a frame with a title bar' : 'no frame'}; its frame is ${left},${top},${right},${bottom}`);
}

function expectClientSize(window, width, height) {
    if (window.client[2] !== width || window.client[3] !== height)
        throw new Error(`${window.title} is ${window.client[2]}x${window.client[3]}, not ${width}x${height}`);
}

// The middle of where the title bar draws a close box.
function closeBox(window) {
    const [x, y, w] = window.frame;
    return [x + w - 1 - 13, y + 13];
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
    await waitFor('the program to run', () => page.evaluate(() => document.body.dataset.state === 'running'));
    const progress = await page.evaluate(() => {
        const bar = document.getElementById('progress');
        return [bar.value, bar.max, document.getElementById('progress-text').textContent];
    });
    if (!(progress[1] > 1e6 && progress[0] === progress[1]))
        throw new Error(`the download's progress did not reach its end: ${progress}`);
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
    for (const [key, modifiers, name] of [['Tab', 0, 'Edit2'], ['Tab', 0, 'CheckBox1'], ['Tab', 0, 'CheckBox2'],
                                          ['Tab', 0, 'Button1'], ['Tab', SHIFT, 'CheckBox2']]) {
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
    await page.evaluate(() => {
        window.keysSeen = [];
        window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.ctrlKey, e.defaultPrevented]));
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

    // The menu key opens the same menu.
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
    const busy = async () => {
        const { metrics } = await client.send('Performance.getMetrics');
        return metrics.find((m) => m.name === 'TaskDuration').value;
    };
    const before = await busy();
    await new Promise((r) => setTimeout(r, 1000));
    const spent = (await busy()) - before;
    if (spent > 0.05)
        throw new Error(`the ended page still works ${Math.round(spent * 1000)} ms a second`);
});

step('Запустить снова starts the program afresh, and the dial-up window\'s close box ends it', async () => {
    await page.click('#restart');
    const dialup = await waitTop(DIALUP, 1);
    await expectCentred(dialup);
    await page.mouse.click(...closeBox(dialup));
    await waitFor('the program to end', () => page.evaluate(() => document.body.dataset.state === 'ended'));
});

async function main() {
    const { server, url } = await serve(pageFolder);
    const profile = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'zakhod-chromium-'));
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true,
        userDataDir: profile,
        defaultViewport: VIEWPORT,
        args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
    });
    try {
        page = await browser.newPage();
        client = await page.createCDPSession();
        await client.send('Performance.enable');
        page.on('console', (message) => {
            if (message.type() === 'error')
                consoleErrors.push(message.text());
            else
                console.log(`page ${message.type()}: ${message.text()}`);
        });
        page.on('pageerror', (error) => consoleErrors.push(String(error)));
        await page.goto(url);
        for (const { name, run } of steps) {
            try {
                await run();
                console.log(`ok: ${name}`);
            } catch (error) {
                ++failures;
                console.log(`FAIL: ${name}\n  ${error.message}`);
                await screenshot(`failed-${steps.findIndex((s) => s.name === name) + 1}`).catch(() => {});
                break; // the steps build on one another
            }
        }
        if (consoleErrors.length) {
            ++failures;
            console.log(`FAIL: the page's console has errors:\n  ${consoleErrors.join('\n  ')}`);
        } else {
            console.log('ok: no error in the page\'s console');
        }
        if (timings.firstWindowMs)
            console.log(`time from opening the page to the dial-up window drawn: ${Math.round(timings.firstWindowMs)} ms`);
    } finally {
        await browser.close();
        server.kill();
        fs.rmSync(profile, { recursive: true, force: true });
    }
    console.log(failures ? `${failures} failed` : 'all passed');
    process.exit(failures ? 1 : 0);
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
