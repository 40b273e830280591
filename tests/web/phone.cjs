// Walks the program's web page as a phone: headless Chromium with a phone's
// screen, mobile and touch on, every input a touch (a tap, a finger held
// still, a finger dragged) or text put in as a phone's keyboard puts it,
// through the DevTools protocol. At each screen size the walk checks that
// every window stands whole on the page's desktop, fitted to the screen,
// and that turning the phone fits it anew (browser.cjs, program.cjs).
// Usage: node phone.cjs PAGE_FOLDER SCREENSHOT_FOLDER
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.cjs');
const program = require('./program.cjs');

const [pageFolder, shotsFolder] = process.argv.slice(2);
if (!pageFolder || !shotsFolder) {
    console.error('usage: node phone.cjs PAGE_FOLDER SCREENSHOT_FOLDER');
    process.exit(2);
}

// Phones people hold, in CSS pixels, with their device pixel ratios.
const PHONES = [
    { width: 412, height: 915, deviceScaleFactor: 2.625 },
    { width: 375, height: 667, deviceScaleFactor: 2 },
    { width: 360, height: 640, deviceScaleFactor: 3 },
];
// The least desktop the page gives the program (zakhod-page.js).
const DESKTOP = { width: 410, height: 600 };
// How long a finger is held still for a long press, past the program's
// half second; a tap is a touch and its end.
const LONG_PRESS_MS = 800;

const { TITLES, SPOTS, place, closeBox, expectFrame, expectClientSize } = program;
const { DIALUP, FATAL, PROGRESS, ERROR, PICTURE, VERDICT, AUTHOR, NOT_WORKING } = TITLES;

// One walk at one screen size; `tab` and the rest are set when it starts.
async function walkPhone(site, phone) {
    const name = `${phone.width}x${phone.height}`;
    const shots = path.join(shotsFolder, name);
    fs.mkdirSync(shots, { recursive: true });
    const tab = await web.open('chromium', site.url, { viewport: { ...phone, isMobile: true, hasTouch: true }, shots });
    const { windows, onScreen, top, menu, stackIs, waitStack, waitTop } = program.windowsOf(tab);
    const devtools = (method, params) => web.within(3000, tab.devtools.send(method, params), `the page took no ${method}`);

    const touch = (type, x, y) => devtools('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
    const tap = async (x, y) => {
        await touch('touchStart', x, y);
        await touch('touchEnd');
    };
    const tapAt = (window, spot) => tap(...place(window, spot));
    // A finger held still at x, y while `meanwhile` runs, then lifted.
    const hold = async (x, y, meanwhile) => {
        await touch('touchStart', x, y);
        try {
            await meanwhile();
        } finally {
            await touch('touchEnd');
        }
    };
    const drag = async ([x, y], [dx, dy]) => {
        await touch('touchStart', x, y);
        for (let i = 1; i <= 5; ++i)
            await touch('touchMove', x + (dx * i) / 5, y + (dy * i) / 5);
        await touch('touchEnd');
    };
    const menuOpen = async () => !!(await menu());
    // A long press at x, y: the menu it opens, once it is there.
    const longPress = async (x, y) => {
        let opened;
        await hold(x, y, async () => { opened = await tab.waitFor('a context menu under the finger', menu); });
        return opened;
    };
    const choose = async (opened, text) => {
        // An entry's text as shown: without its mnemonic's mark and shortcut.
        const shown = (entry) => entry.text.replace(/&(.)/g, '$1').split('\t')[0];
        const entry = opened.entries.find((e) => shown(e) === text);
        if (!entry)
            throw new Error(`the menu has no entry "${text}": ${JSON.stringify(opened.entries.map(shown))}`);
        const [x, y, w, h] = entry.rect;
        await tap(x + w / 2, y + h / 2);
        await tab.waitFor('the context menu to close', async () => !(await menuOpen()));
    };

    // The desktop as the page has fitted it: the program's screen, the
    // scale the browser draws it at, and how far it is scrolled.
    const desktop = () => tab.ask(() => ({
        width: window.innerWidth, height: window.innerHeight, scale: window.visualViewport.scale,
        scrolled: [window.scrollX, window.scrollY, window.visualViewport.offsetLeft, window.visualViewport.offsetTop],
    }));
    const fitFor = ({ width, height }) => Math.min(1, width / DESKTOP.width, height / DESKTOP.height);
    const fitted = async (screen) => {
        const now = await desktop();
        const fit = fitFor(screen);
        return Math.abs(now.scale - fit) < 0.01 && Math.abs(now.width * now.scale - screen.width) < 2
               && Math.abs(now.height * now.scale - screen.height) < 2 && now.scrolled.every((v) => v === 0) ? now : null;
    };
    // Whole on the desktop and centred on it by its frame.
    const expectWhole = async (window, { centred = true } = {}) => {
        const { width, height } = await desktop();
        const [x, y, w, h] = window.frame;
        if (x < 0 || y < 0 || x + w > width + 0.5 || y + h > height + 0.5)
            throw new Error(`${window.title} (frame ${window.frame}) is not whole on a desktop of ${width}x${height}`);
        if (centred && (Math.abs(x + w / 2 - width / 2) > 1 || Math.abs(y + h / 2 - height / 2) > 1))
            throw new Error(`${window.title} (frame ${window.frame}) is not centred on a desktop of ${width}x${height}`);
    };
    const keyboardFocused = () => tab.ask(() => {
        const focused = document.activeElement;
        return !!focused && focused.tagName === 'INPUT' && focused.type === 'text';
    });
    const field = async () => (await top()).focus;
    const fieldHolds = (text, cursor = [...text].length) =>
        tab.waitFor(`the field to hold "${text}" with its caret at ${cursor}`, async () => {
            const now = await field();
            return now.text === text && now.cursor === cursor;
        });
    const key = async (name, code, keyCode) => {
        await devtools('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: name, code, windowsVirtualKeyCode: keyCode });
        await devtools('Input.dispatchKeyEvent', { type: 'keyUp', key: name, code, windowsVirtualKeyCode: keyCode });
    };

    const steps = [];
    const step = (title, run) => steps.push({ name: `${name}: ${title}`, run });

    step('the dial-up window stands whole and centred on the page, fitted to the screen', async () => {
        await tab.waitFor('the program to run', () => tab.ask(() => document.body.dataset.state === 'running'));
        const dialup = await waitTop(DIALUP, 1);
        await tab.waitFor(`the desktop fitted to ${name}`, () => fitted(phone));
        expectFrame(dialup, true);
        expectClientSize(dialup, 325, 295);
        await expectWhole(dialup);
        await tab.screenshot('dialup');
    });

    step('a tap into the login field brings up the keyboard, whose text, words and Backspace go to the field', async () => {
        await tapAt(await top(), SPOTS.LOGIN_FIELD);
        await tab.waitFor('Edit1 to have the focus', async () => (await field()).name === 'Edit1');
        await tab.waitFor('the page\'s text element to have the focus, for the phone\'s keyboard', keyboardFocused);
        const insert = (text) => devtools('Input.insertText', { text });
        await insert('vasya');
        await fieldHolds('vasya');
        await key('Backspace', 'Backspace', 8);
        await fieldHolds('vasy');
        await insert('a Пупкин ');
        await fieldHolds('vasya Пупкин ');
        // A word composed as the keyboard composes it, a letter taken back
        // on the way, then committed: it is no text of the field until then.
        // The keyboard's suggestion for it then takes its place.
        for (const word of ['п', 'пр', 'при', 'прив', 'привт', 'прив', 'приве']) {
            await devtools('Input.imeSetComposition', { text: word, selectionStart: word.length, selectionEnd: word.length });
            await fieldHolds('vasya Пупкин ');
        }
        await insert('привет');
        await fieldHolds('vasya Пупкин привет');
        // The caret is the field's: moved back over the word, what comes
        // next goes there.
        for (let i = 0; i < 6; ++i)
            await key('ArrowLeft', 'ArrowLeft', 37);
        await fieldHolds('vasya Пупкин привет', 13);
        await insert('и ');
        await fieldHolds('vasya Пупкин и привет', 15);
        await tab.screenshot('typed');
    });

    step('a tap checks and clears a check box, and opens the drop-down, where a tap chooses', async () => {
        const dialup = await top();
        await tapAt(dialup, SPOTS.SITE_CHECK_BOX);
        const first = await tab.waitFor('CheckBox1 to have the focus', async () => ((await field()).name === 'CheckBox1' ? field() : null));
        if (first.checked !== true)
            throw new Error('the first tap left CheckBox1 clear');
        await tapAt(dialup, SPOTS.SITE_CHECK_BOX);
        await tab.waitFor('CheckBox1 to be cleared by the second tap', async () => (await field()).checked === false);
        await tapAt(dialup, SPOTS.NETWORK_LIST);
        const list = await tab.waitFor('the drop-down to open', menu);
        const [x, y, w, h] = list.frame;
        await tap(x + w / 2, y + h - 8); // its last entry
        await tab.waitFor('the drop-down to close on a choice', async () => !(await menuOpen()));
        await tab.waitFor('the network list to hold its last entry', async () => {
            const now = await field();
            return now.name === 'FilterComboBox1' && now.text === 'LAN';
        });
    });

    step('a tap on Зайти к провайдеру! opens Fatal Error!, whole and centred, and the keyboard goes away', async () => {
        await tapAt(await top(), SPOTS.GO_ONLINE);
        const fatal = await waitTop(FATAL, 2);
        await expectWhole(fatal);
        await tab.waitFor('the page\'s text element to lose the focus', async () => !(await keyboardFocused()));
        await tab.screenshot('fatal-error');
    });

    step('a tap and a long press on the window beneath change nothing; a finger moves it by its title bar', async () => {
        const dialup = (await onScreen())[1];
        const unchanged = async () => !(await menuOpen()) && (await stackIs(FATAL, DIALUP)) && (await top()).active;
        await tapAt(dialup, SPOTS.DIALUP_UNCOVERED[0]);
        await hold(...place(dialup, SPOTS.DIALUP_UNCOVERED[1]),
                   () => tab.holdsFor(LONG_PRESS_MS, 'a finger held on the window beneath opens nothing', unchanged));
        await tab.holdsFor(300, 'the window beneath took no touch', unchanged);
        // Its title bar still moves it, as the mouse does (as window
        // managers on Linux let it), and leaves Fatal Error! on top.
        await drag([dialup.frame[0] + 60, dialup.frame[1] + 10], [-20, 24]);
        let last;
        const moved = await tab.waitFor('the dial-up window to follow the finger', async () => {
            last = (await onScreen())[1];
            return Math.abs(last.frame[0] - (dialup.frame[0] - 20)) <= 1 && Math.abs(last.frame[1] - (dialup.frame[1] + 24)) <= 1 ? last : null;
        }).catch((error) => { throw new Error(`${error.message}; it went from ${dialup.frame} to ${last.frame}`); });
        await expectWhole(moved, { centred: false });
        await tab.holdsFor(300, 'Fatal Error! stays on top and active', unchanged);
    });

    step('taps through the line fault, each window whole, to its collapse by one Отмена', async () => {
        await tapAt(await top(), SPOTS.REINSTALL);
        const first = await waitTop(PROGRESS, 3);
        await expectWhole(first);
        await tapAt(first, SPOTS.PROGRESS_CANCEL);
        const warning = await waitTop(ERROR, 4);
        await expectWhole(warning);
        await tapAt(warning, SPOTS.CONTINUE);
        const second = await waitTop(PROGRESS, 5);
        await waitStack(PROGRESS, ERROR, PROGRESS, FATAL, DIALUP);
        if (JSON.stringify(second.client) !== JSON.stringify(first.client))
            throw new Error(`the second progress window ${second.client} is not over the first ${first.client}`);
        await tab.screenshot('line-fault');
        await tapAt(second, SPOTS.PROGRESS_CANCEL);
        await waitTop(DIALUP, 1);
    });

    step('a long press opens the context menu, on the window and in a field, and a tap chooses; each window whole, and its way out', async () => {
        const dialup = await waitTop(DIALUP, 1);
        const opened = await longPress(...place(dialup, SPOTS.DIALUP_BACKGROUND[0]));
        await tab.screenshot('menu');
        await choose(opened, 'Если ты поверил...');
        const picture = await waitTop(PICTURE, 2);
        expectFrame(picture, false);
        await expectWhole(picture);
        await tab.screenshot('picture');
        await tapAt(picture, SPOTS.PICTURE_MIDDLE);
        await tab.holdsFor(400, 'a tap leaves the picture window', () => stackIs(PICTURE, DIALUP));
        await choose(await longPress(...place(picture, SPOTS.PICTURE_MIDDLE)), 'б... блин!!!');
        await waitTop(DIALUP, 1);

        // In a field the finger gets the field's own menu, as a right click does.
        await choose(await longPress(...place(dialup, SPOTS.LOGIN_FIELD)), 'Выделить всё');
        await tab.waitFor('the field to keep its text', async () => (await field()).text === 'vasya Пупкин и привет');
        await choose(await longPress(...place(dialup, SPOTS.DIALUP_BACKGROUND[3])), 'Кто придумал эту хрень?!');
        const author = await waitTop(AUTHOR, 2);
        await expectWhole(author);
        await tapAt(author, SPOTS.FIRST_OPTION);
        await tab.waitFor('the first answer to be chosen by a tap', async () => {
            const now = await field();
            return now.name === 'RadioButton1' && now.checked === true;
        });
        await tapAt(author, SPOTS.AUTHOR_OK);
        const verdict = await tab.waitFor('the verdict over the author', async () => ((await stackIs(VERDICT, AUTHOR, DIALUP)) ? top() : null));
        await expectWhole(verdict);
        await tapAt(verdict, SPOTS.VERDICT_OK);
        await waitTop(DIALUP, 1);

        await choose(await longPress(...place(dialup, SPOTS.DIALUP_BACKGROUND[1])), 'Так что это не работает?');
        const dumb = await waitTop(NOT_WORKING, 2);
        await expectWhole(dumb);
        await tapAt(dumb, SPOTS.NOT_WORKING_OK);
        await waitTop(DIALUP, 1);

        await choose(await longPress(...place(dialup, SPOTS.DIALUP_BACKGROUND[2])), 'Выход');
        const error = await waitTop(ERROR, 2);
        await expectWhole(error);
        await tap(...closeBox(error));
        await waitTop(DIALUP, 1);
        await tab.holdsFor(400, 'the program runs on after the close box of Error!', () => stackIs(DIALUP));
    });

    step('a double tap and a pinch on the page neither zoom nor scroll it', async () => {
        const before = await desktop();
        const [x, y] = [6, before.height - 6]; // the desktop's corner, where no window is
        await devtools('Input.synthesizeTapGesture', { x, y, tapCount: 2, gestureSourceType: 'touch' });
        await web.within(10000, tab.devtools.send('Input.synthesizePinchGesture',
                                                  { x: before.width / 2, y: before.height / 2, scaleFactor: 2, gestureSourceType: 'touch' }),
                         'the page took no pinch');
        await tab.holdsFor(300, 'the page keeps its scale and stays where it is', async () => !!(await fitted(phone)));
        await waitTop(DIALUP, 1);
    });

    step('turning the phone fits the desktop anew: the dial-up window stays whole where it stood from its middle, the picture window stands whole', async () => {
        // Where the window stands from the desktop's middle (the finger moved it).
        const offset = async () => {
            const [{ width, height }, { frame: [x, y, w, h] }] = [await desktop(), await waitTop(DIALUP, 1)];
            return [Math.round(x + w / 2 - width / 2), Math.round(y + h / 2 - height / 2)];
        };
        const before = await offset();
        for (const screen of [{ ...phone, width: phone.height, height: phone.width }, phone]) {
            await web.within(10000, tab.page.setViewport({ ...screen, isMobile: true, hasTouch: true }), 'the phone did not turn');
            const turned = `${screen.width}x${screen.height}`;
            await tab.waitFor(`the desktop fitted to ${turned}`, () => fitted(screen));
            let seen;
            await tab.waitFor(`the dial-up window to stand ${before} from the middle of ${turned}`, async () => {
                seen = await offset();
                return Math.abs(seen[0] - before[0]) <= 1 && Math.abs(seen[1] - before[1]) <= 1;
            }).catch((error) => { throw new Error(`${error.message}; it stands ${seen}`); });
            await expectWhole(await top(), { centred: false });
            // The largest window, the picture, stands whole on the turned desktop too.
            await choose(await longPress(...place(await top(), SPOTS.DIALUP_BACKGROUND[4])), 'Если ты поверил...');
            const picture = await waitTop(PICTURE, 2);
            await expectWhole(picture);
            await tab.screenshot(`turned-${turned}`);
            await choose(await longPress(...place(picture, SPOTS.PICTURE_MIDDLE)), 'б... блин!!!');
            await waitTop(DIALUP, 1);
        }
    });

    step('Выключить, then ОК of Error!, by taps, ends the program', async () => {
        await tapAt(await top(), SPOTS.SWITCH_OFF);
        const error = await waitTop(ERROR, 2);
        await expectWhole(error);
        await tapAt(error, SPOTS.ERROR_OK);
        await tab.waitFor('the page to say that the program has ended', () => tab.ask(() => document.body.dataset.state === 'ended'));
        const status = await tab.ask(() => document.body.dataset.exitStatus);
        if (status !== '0')
            throw new Error(`the program ended with status ${status}`);
    });

    try {
        let failures = await web.runSteps(steps, { onFailure: (number) => tab.screenshot(`failed-${number}`) });
        const suspended = tab.messages.filter((text) => /already suspended/.test(text));
        if (tab.errors.length || suspended.length) {
            ++failures;
            console.log(`FAIL: ${name}: the page's console has errors or the toolkit's loops could not wait:\n  ${[...tab.errors, ...suspended].join('\n  ')}`);
        } else {
            console.log(`ok: ${name}: no error in the page's console, no loop that could not wait`);
        }
        return failures;
    } finally {
        await tab.close();
    }
}

web.walkPage(pageFolder, async (site) => {
    let failures = 0;
    for (const phone of PHONES)
        failures += await walkPhone(site, phone);
    // The page as it loads, on a slow network, on a server of its own that
    // it stops to see the page offline.
    return failures + await require('./loading.cjs').walkLoading(pageFolder, shotsFolder);
});
