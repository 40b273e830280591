// The page in WebKit, the engine of every browser on an iPhone: WebKitGTK's
// MiniBrowser in a window on an Xvfb display of its own, driven by
// WebKitWebDriver over WebDriver's classic HTTP protocol (it has no BiDi),
// with node's own fetch. open() gives a tab with the questions of
// browser.cjs's tabs, and a `page` with the part of puppeteer's page that
// the walks use: evaluate, title, click, screenshot and mouse.
//
// Classic WebDriver can neither put a script into a document before the
// page's own nor pass on the page's console. So the browser is given the
// page through a small server of the tab's own, in front of the site, which
// puts that script (the meter of browser.cjs and a watch on the console)
// first into every HTML document it passes on, and to which the watch sends
// the console's messages as they come.
'use strict';

const { execFile } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

// Debian keeps the MiniBrowser in the library folder of its architecture.
const MINIBROWSER = process.env.MINIBROWSER
    || fs.readdirSync('/usr/lib').map((name) => `/usr/lib/${name}/webkit2gtk-4.1/MiniBrowser`).find((file) => fs.existsSync(file))
    || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const DRIVER = process.env.WEBKIT_WEBDRIVER || 'WebKitWebDriver';
const CONSOLE_PATH = '/.zakhod-walk-console';

// WebDriver's characters for the keys that type nothing.
const KEY_VALUES = {
    Tab: '\uE004', Enter: '\uE006', Escape: '\uE00C', ArrowDown: '\uE015', ArrowUp: '\uE013',
    F10: '\uE03A', F12: '\uE03C', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
};
const BUTTONS = { left: 1, middle: 2, right: 3 };

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Put into every document ahead of the meter, whose count its own listeners
// stay out of: passes what the page's console is told, and its uncaught
// errors, to the tab's server. What the browser itself says about the page
// (WebGL's messages, say) no script sees.
function watchConsole(consolePath) {
    const written = (part) => {
        if (part instanceof Error || typeof part !== 'object' || part === null)
            return String(part);
        try {
            return JSON.stringify(part);
        } catch {
            return String(part);
        }
    };
    const send = (type, parts) => navigator.sendBeacon(consolePath, JSON.stringify({ type, text: parts.map(written).join(' ') }));
    for (const type of ['log', 'info', 'warn', 'error', 'debug']) {
        const original = console[type];
        console[type] = function (...parts) {
            send(type, parts);
            return original.apply(console, parts);
        };
    }
    // WebKit's messages name no place: the first calls of the stack do.
    const where = (error) => (error?.stack ? ` (at ${error.stack.split('\n').slice(0, 3).join(' < ')})` : '');
    window.addEventListener('error', (event) => send('pageerror', [`${event.error ?? event.message}${where(event.error)}`]));
    window.addEventListener('unhandledrejection', (event) => send('pageerror', [`Uncaught (in promise) ${event.reason}${where(event.reason)}`]));
    // Where the pointer was last seen on the page and how many presses and
    // releases of its buttons the page has had, so that the tab knows when
    // the page has had what the X server was given; and which document saw
    // them, as a click can load another.
    const pointer = { x: null, y: null, buttons: 0, document: performance.timeOrigin };
    Object.defineProperty(window, 'zakhodWalkPointer', { value: pointer });
    const seen = (event) => {
        pointer.x = event.clientX;
        pointer.y = event.clientY;
    };
    // Pointer events, not mouse events: the program's taking a press takes
    // the mouse events that would follow it too.
    window.addEventListener('pointermove', seen, true);
    for (const type of ['pointerdown', 'pointerup'])
        window.addEventListener(type, (event) => { seen(event); pointer.buttons += 1; }, true);
}

// A server on 127.0.0.1 in front of `site` that puts `script` before the
// first script of every HTML document and gives `onConsole` what the
// console watch sends.
function startFront(site, script, onConsole) {
    const target = new URL(site);
    const server = http.createServer((request, response) => {
        if (request.method === 'POST' && request.url === CONSOLE_PATH) {
            let body = '';
            request.on('data', (data) => { body += data; });
            request.on('end', () => {
                try {
                    onConsole(JSON.parse(body));
                } catch {
                    onConsole({ type: 'error', text: `the console watch sent no message: ${body}` });
                }
                response.writeHead(204).end();
            });
            return;
        }
        const isDocument = request.url === '/' || /\.html?(\?|$)/.test(request.url);
        const headers = { ...request.headers, host: target.host };
        // A document is asked for as it is, uncompressed, to be read and changed.
        if (isDocument)
            delete headers['accept-encoding'];
        const upstream = http.request({ host: target.hostname, port: target.port, method: request.method, path: request.url, headers }, (answer) => {
            const html = /^text\/html/.test(answer.headers['content-type'] ?? '') && !answer.headers['content-encoding'];
            if (!isDocument || !html || answer.statusCode !== 200) {
                response.writeHead(answer.statusCode, answer.headers);
                answer.pipe(response);
                return;
            }
            const chunks = [];
            answer.on('data', (chunk) => chunks.push(chunk));
            answer.on('end', () => {
                const text = Buffer.concat(chunks).toString('utf8');
                let at = text.search(/<script/i);
                if (at < 0)
                    at = Math.max(text.search(/<\/head>/i), 0);
                const changed = Buffer.from(`${text.slice(0, at)}<script>${script}</script>${text.slice(at)}`);
                response.writeHead(answer.statusCode, { ...answer.headers, 'content-length': changed.length });
                response.end(changed);
            });
        });
        upstream.on('error', (error) => response.writeHead(502).end(String(error)));
        request.pipe(upstream);
    });
    return new Promise((resolve, reject) => {
        server.on('error', reject);
        server.listen(0, '127.0.0.1', () => resolve({ url: `http://127.0.0.1:${server.address().port}/`, stop: () => server.close() }));
    });
}

// One WebDriver session of WebKitWebDriver at `base`.
class Session {
    constructor(base) {
        this.base = base;
    }

    async call(method, route, body) {
        const answer = await fetch(`${this.base}${route}`, {
            method,
            headers: { 'content-type': 'application/json' },
            body: body === undefined ? undefined : JSON.stringify(body),
        });
        const { value } = await answer.json();
        if (!answer.ok)
            throw new Error(`WebDriver ${method} ${route}: ${value?.error}: ${value?.message}`);
        return value;
    }

    // `run(...args)` in the page (a function, as puppeteer's evaluate takes
    // it), awaited there; its result comes back through JSON.
    async evaluate(run, ...args) {
        const script = `const done = arguments[arguments.length - 1];
            Promise.resolve().then(() => (${run}).apply(null, ${JSON.stringify(args)}))
                .then((value) => done({ json: value === undefined ? undefined : JSON.stringify(value) }),
                      (error) => done({ error: String(error && error.stack || error) }));`;
        const answer = await this.call('POST', '/execute/async', { script, args: [] });
        if (answer.error)
            throw new Error(`in the page: ${answer.error}`);
        return answer.json === undefined || answer.json === null ? undefined : JSON.parse(answer.json);
    }
}

// Whether any process of the group `leader` leads is still there.
function groupAlive(leader) {
    try {
        process.kill(-leader, 0);
        return true;
    } catch {
        return false;
    }
}

// Opens `url` in a MiniBrowser of its own on an X display of its own, its
// page the size of `viewport`; without WebGL when `webgl` is false. `shared`
// is what browser.cjs lends: its Tab, startDisplay, child, within, freePort,
// the meter, the modifier keys and PATIENCE_MS.
async function open(url, { viewport, webgl = true, shots } = {}, shared) {
    const { Tab, startDisplay, child, within, freePort, meterScriptWork, MODIFIER_KEYS, PATIENCE_MS } = shared;
    // The driver and the browser keep what they write (caches, the
    // browser's data) in a folder of their own, removed after them.
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zakhod-webkit-'));
    const errors = [];
    const messages = [];
    let display, driver, front, session;
    // The driver leads a process group of its own, which the browser and
    // its helper processes join: all of them end before their folder goes,
    // as they would otherwise still be writing their caches into it.
    const stopBrowser = () => {
        try {
            process.kill(-driver.pid, 'SIGKILL');
        } catch {}
    };
    const stopAll = () => {
        if (driver?.pid)
            stopBrowser();
        display?.stop();
        front?.stop();
        fs.rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 50 });
    };
    // At the walk's end, however it ends, whatever can be taken away is.
    const stopAtExit = () => {
        try {
            stopAll();
        } catch {}
    };
    process.on('exit', stopAtExit);
    const close = async () => {
        if (session)
            await within(PATIENCE_MS, session.call('DELETE', ''), 'the browser did not close').catch(() => {});
        if (driver?.pid) {
            stopBrowser();
            for (let waited = 0; waited < PATIENCE_MS && groupAlive(driver.pid); waited += 20)
                await sleep(20);
        }
        stopAll();
        process.off('exit', stopAtExit);
    };
    try {
        display = await startDisplay(viewport.width + 256, viewport.height + 256);
        front = await startFront(url, `(${watchConsole})(${JSON.stringify(CONSOLE_PATH)});(${meterScriptWork})();`, ({ type, text }) => {
            messages.push(text);
            if (type === 'error' || type === 'pageerror')
                errors.push(text);
            else
                console.log(`page ${type}: ${text.slice(0, 300)}`);
        });
        const port = await freePort();
        const env = { ...process.env, DISPLAY: display.display, HOME: home, XDG_CACHE_HOME: path.join(home, 'cache'),
                      XDG_DATA_HOME: path.join(home, 'data'), XDG_CONFIG_HOME: path.join(home, 'config') };
        driver = child(DRIVER, [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: ['ignore', 'ignore', 'pipe'], detached: true });
        let said = '';
        driver.stderr.on('data', (data) => { said += data; });
        const base = `http://127.0.0.1:${port}`;
        await within(PATIENCE_MS, (async () => {
            for (;;) {
                if (driver.exitCode !== null)
                    throw new Error(`WebKitWebDriver ended with ${driver.exitCode}: ${said}`);
                if (await fetch(`${base}/status`).then((answer) => answer.ok, () => false))
                    return;
                await sleep(50);
            }
        })(), 'WebKitWebDriver did not start');
        // The MiniBrowser runs as WebDriver wants it, in automation mode; its
        // settings are its options (WebGL's among them).
        const created = await new Session(base).call('POST', '/session', {
            capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': {
                binary: MINIBROWSER,
                args: ['--automation', ...(webgl ? [] : ['--enable-webgl=false'])],
            } } },
        });
        session = new Session(`${base}/session/${created.sessionId}`);
        // A script that never answers fails its ask (browser.cjs bounds it)
        // and then ends here, not holding up the commands after it.
        await session.call('POST', '/timeouts', { script: PATIENCE_MS });
        // The window around the page: the page the size of `viewport`.
        await session.call('POST', '/window/rect', { x: 0, y: 0, width: viewport.width, height: viewport.height });
        const inner = await session.evaluate(() => [window.innerWidth, window.innerHeight]);
        await session.call('POST', '/window/rect', { width: 2 * viewport.width - inner[0], height: 2 * viewport.height - inner[1] });
        const sized = await session.evaluate(() => [window.innerWidth, window.innerHeight]);
        if (sized[0] !== viewport.width || sized[1] !== viewport.height)
            throw new Error(`the MiniBrowser's page is ${sized.join('x')}, not ${viewport.width}x${viewport.height}`);
        const pointer = new Pointer(session, display.display, PATIENCE_MS);
        await session.call('POST', '/url', { url: front.url });
        await pointer.findPage();
        return new (webKitTab(Tab, MODIFIER_KEYS))({ engine: 'webkit', page: new Page(session, pointer), session, errors, messages, shots, close });
    } catch (error) {
        await close();
        throw error;
    }
}

// The pointer, moved and pressed through the X server with xdotool. Of a
// right click made by WebDriver's pointer actions, WebKitGTK gives the page
// the press but not the release: the program's menu it opens takes the next
// click for one with the right button still down and chooses no entry. A
// click through the X server comes whole, so every pointer input goes that
// way, as a user's does. The X server's coordinates are the screen's; the
// page lies inside the MiniBrowser's window below its tool bar, at an offset
// found once.
class Pointer {
    constructor(session, display, patience) {
        Object.assign(this, { session, display, patience });
        this.offset = null;
        this.at = null; // the page's coordinates the pointer was last sent to
    }

    xdotool(...args) {
        return new Promise((resolve, reject) => {
            execFile('xdotool', args.map(String), { env: { ...process.env, DISPLAY: this.display } }, (error, stdout, stderr) => {
                if (error)
                    reject(new Error(`xdotool ${args.join(' ')}: ${stderr || error.message}`));
                else
                    resolve(stdout);
            });
        });
    }

    seen() {
        return this.session.evaluate(() => ({ ...window.zakhodWalkPointer }));
    }

    async until(what, holds) {
        const deadline = Date.now() + this.patience;
        for (;;) {
            const pointer = await this.seen();
            if (holds(pointer))
                return pointer;
            if (Date.now() > deadline)
                throw new Error(`the page did not get ${what}: it saw the pointer last as ${JSON.stringify(pointer)}`);
            await new Promise((r) => setTimeout(r, 20));
        }
    }

    // Where the page lies on the screen: the pointer put on the screen
    // where the page should be, and where the page says it is.
    async findPage() {
        const [width, height] = await this.session.evaluate(() => [window.innerWidth, window.innerHeight]);
        const rect = await this.session.call('GET', '/window/rect');
        const screen = [rect.x + rect.width / 2, rect.y + rect.height - height / 2].map(Math.round);
        await this.xdotool('mousemove', ...screen);
        const seen = await this.until('the pointer on it', (pointer) => pointer.x !== null);
        this.offset = [screen[0] - seen.x, screen[1] - seen.y];
        this.at = [seen.x, seen.y];
        if (seen.x < 0 || seen.x >= width || seen.y < 0 || seen.y >= height)
            throw new Error(`the page is not where the pointer is: it saw it at ${seen.x}, ${seen.y}`);
    }

    // Moves the pointer to x, y of the page, by `steps` moves from where it
    // is, and waits until the page has seen it there. A page loaded since
    // has seen no pointer yet: one already at x, y is moved off it first,
    // for the page to see it come.
    async move(x, y, { steps = 1 } = {}) {
        const [fromX, fromY] = this.at;
        if ((await this.seen()).x === null && fromX === x && fromY === y)
            await this.xdotool('mousemove', x + 1 + this.offset[0], y + this.offset[1]);
        for (let i = 1; i <= steps; ++i) {
            const [px, py] = [fromX + ((x - fromX) * i) / steps, fromY + ((y - fromY) * i) / steps].map(Math.round);
            await this.xdotool('mousemove', px + this.offset[0], py + this.offset[1]);
        }
        this.at = [x, y];
        await this.until(`the pointer at ${x}, ${y}`, (pointer) => pointer.x === x && pointer.y === y);
    }

    // A release that loads another document (a click on a link, or one that
    // reloads the page) has reached the page when the document has gone.
    async button(action, button = 'left') {
        const before = await this.seen();
        await this.xdotool(action, BUTTONS[button]);
        await this.until(`the ${button} button's ${action}`,
                         (pointer) => pointer.buttons > before.buttons || pointer.document !== before.document);
    }

    async click(x, y, { button = 'left' } = {}) {
        await this.move(x, y);
        await this.button('mousedown', button);
        await this.button('mouseup', button);
    }
}

// What of puppeteer's page the walks use, over WebDriver.
class Page {
    constructor(session, pointer) {
        this.session = session;
        this.mouse = {
            move: (x, y, options) => pointer.move(x, y, options),
            down: (options) => pointer.button('mousedown', options?.button),
            up: (options) => pointer.button('mouseup', options?.button),
            click: (x, y, options) => pointer.click(x, y, options),
        };
        this.pointer = pointer;
    }

    evaluate(run, ...args) {
        return this.session.evaluate(run, ...args);
    }

    title() {
        return this.session.call('GET', '/title');
    }

    // A click in the middle of the element `selector` names.
    async click(selector) {
        const box = await this.evaluate((chosen) => {
            const element = document.querySelector(chosen);
            if (!element)
                return null;
            const { x, y, width, height } = element.getBoundingClientRect();
            return [Math.round(x + width / 2), Math.round(y + height / 2)];
        }, selector);
        if (!box)
            throw new Error(`no element ${selector} on the page`);
        await this.pointer.click(...box);
    }

    // WebDriver's screenshot of the page, saved to `path` or returned in
    // base64; `clip`, a box of the page, is cut out of it in the page.
    async screenshot({ path: file, clip } = {}) {
        let png = await this.session.call('GET', '/screenshot');
        if (clip) {
            png = await this.evaluate((whole, box) => new Promise((done, fail) => {
                const image = new Image();
                image.onload = () => {
                    const canvas = document.createElement('canvas');
                    canvas.width = box.width;
                    canvas.height = box.height;
                    canvas.getContext('2d').drawImage(image, -box.x, -box.y);
                    done(canvas.toDataURL('image/png').split(',')[1]);
                };
                image.onerror = () => fail(new Error('the screenshot is no picture'));
                image.src = `data:image/png;base64,${whole}`;
            }), png, clip);
        }
        if (file)
            fs.writeFileSync(file, Buffer.from(png, 'base64'));
        return png;
    }
}

// browser.cjs's Tab with WebDriver's keys.
function webKitTab(Tab, modifierKeys) {
    const [[shift]] = modifierKeys.filter(([, name]) => name === 'Shift');
    return class WebKitTab extends Tab {
        // WebDriver's keys are key values only, as in Firefox: WebKit makes
        // up no code for a Cyrillic letter, and there is no menu key. A
        // capital letter with no key on the X server's keymap (a Cyrillic
        // one) is given as itself, without Shift: with Shift held, WebKitGTK
        // makes it a key it cannot name ('Unidentified') that types nothing.
        async press(key, { modifiers = 0 } = {}) {
            if (key === 'ContextMenu')
                throw new Error('WebDriver has no menu key');
            if (/^[^\x00-\x7f]$/.test(key) && key !== key.toLowerCase())
                modifiers &= ~shift;
            const held = modifierKeys.filter(([bit]) => modifiers & bit).map(([, name]) => KEY_VALUES[name]);
            const value = KEY_VALUES[key] ?? key;
            const actions = [...held.map((v) => ({ type: 'keyDown', value: v })), { type: 'keyDown', value }, { type: 'keyUp', value },
                             ...held.reverse().map((v) => ({ type: 'keyUp', value: v }))];
            await this.session.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
        }
    };
}

module.exports = { open };
