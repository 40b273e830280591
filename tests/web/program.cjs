// What the walks of the page know of the program: its windows' titles,
// where their components lie, and questions about its windows on a tab of
// browser.cjs (the page's window list, zakhodWindows).
'use strict';

const TITLES = {
    DIALUP: 'Заход к провайдеру в сети...',
    FATAL: 'Fatal Error!',
    PROGRESS: 'Переустановка Windows',
    ERROR: 'Error!',
    PICTURE: 'LAMER!!!',
    VERDICT: 'LAMER!!!',
    AUTHOR: 'Эту хрень придумал - Я!!!',
    NOT_WORKING: 'Неумный, да?',
};

// Places in a window's client area, as its description lays them out.
const SPOTS = {
    GO_ONLINE: [260, 204],
    SWITCH_OFF: [52, 204],
    // Spots of the dial-up window's background, whose menu they show. Two
    // clicks in a row at one spot would make a double click, which shows none.
    DIALUP_BACKGROUND: [[300, 140], [250, 139], [200, 138], [150, 140], [20, 150]],
    DIALUP_UNCOVERED: [[250, 58], [200, 58]], // spots that no failure window covers
    LOGIN_FIELD: [110, 96],
    SITE_CHECK_BOX: [140, 152],
    NETWORK_LIST: [200, 74],
    FIRST_OPTION: [64, 104],
    REINSTALL: [156, 92],
    PROGRESS_CANCEL: [101, 84],
    CONTINUE: [140, 108],
    ERROR_OK: [125, 108],
    AUTHOR_OK: [173, 212],
    VERDICT_OK: [144, 60],
    NOT_WORKING_OK: [141, 108],
    PICTURE_MIDDLE: [200, 300],
};

function place(window, [x, y]) {
    return [window.client[0] + x, window.client[1] + y];
}

// The middle of where the title bar draws a close box.
function closeBox(window) {
    const [x, y, w] = window.frame;
    return [x + w - 1 - 13, y + 13];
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

// Questions about the program's windows on `tab`.
function windowsOf(tab) {
    const windows = () => tab.windows();
    const onScreen = async () => (await windows()).filter((w) => w.kind === 'window');
    const titles = async () => (await onScreen()).map((w) => w.title);
    const top = async () => (await onScreen())[0];
    const menu = async () => (await windows()).find((w) => w.kind === 'menu');
    const stackIs = async (...expected) => JSON.stringify(await titles()) === JSON.stringify(expected);
    return {
        windows, onScreen, titles, top, menu, stackIs,
        waitStack: (...expected) => tab.waitFor(`windows ${JSON.stringify(expected)}`, () => stackIs(...expected)),
        // Waits for `title` to be the top window and the active one.
        waitTop: (title, count) =>
            tab.waitFor(`${title} to be the active window on top` + (count ? ` of ${count}` : ''), async () => {
                const list = await onScreen();
                const first = list[0];
                return first && first.title === title && first.active && (!count || list.length === count) ? first : null;
            }),
    };
}

module.exports = { TITLES, SPOTS, place, closeBox, expectFrame, expectClientSize, windowsOf };
