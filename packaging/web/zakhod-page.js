// Starts the program in the page: shows its first frame at once, downloads
// and compiles its WebAssembly module as it arrives, runs it on the canvas in
// place of that picture, and when the program ends, says so and offers to
// start it again. Everything comes from the page's own folder.
'use strict';

(function () {
    const body = document.body;
    const canvas = document.getElementById('screen');
    const firstFrame = document.getElementById('first-frame');
    const line = document.getElementById('progress-line');

    // The page's state is also what the tests wait for: loading, running,
    // ended or failed. The loading notice is for a page whose first frame
    // could not be shown.
    function enter(state) {
        body.dataset.state = state;
        for (const id of ['ended', 'failed'])
            document.getElementById(id).hidden = id !== state;
        if (state !== 'loading')
            document.getElementById('loading').hidden = true;
    }

    // The least desktop every window of the program stands on whole: the
    // largest, the picture window, is 400 x 591 without a frame. A smaller
    // screen (a phone's, 360 pixels wide, or one turned on its side) shows
    // the page's desktop drawn smaller as a whole, by the page's viewport:
    // the program is given a desktop of at least this size, and the
    // browser fits it to the screen. Turning the phone fits it anew. The
    // page takes every touch (touch-action), so a pinch or a double tap
    // changes no scale, and the viewport need not forbid zooming.
    const DESKTOP = { width: 410, height: 600 };
    const viewport = document.querySelector('meta[name=viewport]');

    function fitDesktop() {
        // The phone's keyboard covers part of the screen while it is up;
        // the desktop stays as it was under it.
        if (document.activeElement && document.activeElement.tagName === 'INPUT')
            return;
        // The screen's size at scale 1: what the browser shows of the page,
        // at the scale it shows it, whatever the viewport is now.
        const seen = window.visualViewport || { width: window.innerWidth, height: window.innerHeight, scale: 1 };
        const width = seen.width * seen.scale;
        const height = seen.height * seen.scale;
        const fit = Math.min(1, width / DESKTOP.width, height / DESKTOP.height);
        const wanted = `width=${Math.round(width / fit)}, initial-scale=${fit.toFixed(4)}`;
        if (viewport.content !== wanted)
            viewport.content = wanted;
        placeFirstFrame();
    }

    // Where the program centres its first window: by its frame, on the
    // desktop the canvas is, rounded down.
    function placeFirstFrame() {
        const left = Math.max(0, Math.floor((canvas.clientWidth - firstFrame.width) / 2));
        const top = Math.max(0, Math.floor((canvas.clientHeight - firstFrame.height) / 2));
        firstFrame.style.left = `${left}px`;
        firstFrame.style.top = `${top}px`;
    }

    fitDesktop();
    window.addEventListener('resize', fitDesktop);
    window.visualViewport?.addEventListener('resize', fitDesktop);
    window.addEventListener('orientationchange', fitDesktop);

    function megabytes(bytes) {
        return (bytes / 1048576).toFixed(1).replace('.', ',');
    }

    // The module's size as built, whatever the server compresses it to: the
    // bytes read from a response are the unpacked ones.
    const moduleBytes = Number(line.dataset.bytes) || 0;

    function showProgress(received) {
        const done = moduleBytes > 0 ? Math.min(received / moduleBytes, 1) : 0;
        line.firstElementChild.style.transform = `scaleX(${done.toFixed(4)})`;
        const progress = document.getElementById('progress');
        const text = document.getElementById('progress-text');
        if (moduleBytes > 0) {
            progress.max = moduleBytes;
            progress.value = Math.min(received, moduleBytes);
            text.textContent = `${megabytes(received)} из ${megabytes(moduleBytes)} МБ`;
        } else {
            progress.removeAttribute('value');
            text.textContent = `${megabytes(received)} МБ`;
        }
    }

    // Downloads the module and compiles it while it arrives, counting what
    // has arrived. The response handed to the compiler says what it is, so
    // the type the server gave does not matter.
    async function compileModule(url) {
        const response = await fetch(url);
        if (!response.ok)
            throw new Error(`${url}: ${response.status} ${response.statusText}`);
        if (!response.body || typeof TransformStream !== 'function' || !WebAssembly.compileStreaming)
            return WebAssembly.compile(await response.arrayBuffer());
        let received = 0;
        const counted = response.body.pipeThrough(new TransformStream({
            transform(chunk, controller) {
                received += chunk.length;
                showProgress(received);
                controller.enqueue(chunk);
            },
        }));
        return WebAssembly.compileStreaming(new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }));
    }

    function loadScript(url) {
        return new Promise((resolve, reject) => {
            const script = document.createElement('script');
            script.src = url;
            script.onload = resolve;
            script.onerror = () => reject(new Error(`${url} did not load`));
            document.head.appendChild(script);
        });
    }

    // Input made while the program is not there yet is held, in order, with
    // the time between, and given to the program once its first window
    // stands where the picture stood: a tap on a button of the picture is a
    // tap on the button. Keys the browser keeps for itself (reload, the
    // address bar) are not held.
    const HELD_EVENTS = ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'keydown', 'keyup'];
    const held = [];
    let holding = true;
    let giving = false;

    function browserKey(event) {
        return /^F\d+$/.test(event.key) && !(event.shiftKey && event.key === 'F10')
            || event.ctrlKey || event.altKey || event.metaKey;
    }

    function hold(event) {
        if (!holding || giving)
            return;
        if (event.type.startsWith('key') && browserKey(event))
            return;
        event.preventDefault();
        event.stopImmediatePropagation();
        const last = held[held.length - 1];
        const kept = { event, time: event.timeStamp };
        // Only the last of a run of moves matters: where the pointer ended up.
        if (event.type === 'pointermove' && last?.event.type === 'pointermove')
            held[held.length - 1] = kept;
        else
            held.push(kept);
    }
    for (const type of HELD_EVENTS)
        window.addEventListener(type, hold, { capture: true });
    // While the program is not there, neither is the browser's own menu.
    window.addEventListener('contextmenu', (event) => holding && event.preventDefault(), { capture: true });

    // The same input again, made anew for the canvas the program listens on.
    function again(event) {
        const common = { bubbles: true, cancelable: true, composed: true, ctrlKey: event.ctrlKey,
                         shiftKey: event.shiftKey, altKey: event.altKey, metaKey: event.metaKey };
        if (event.type.startsWith('key')) {
            const made = new KeyboardEvent(event.type, { ...common, key: event.key, code: event.code,
                                                         location: event.location, repeat: event.repeat });
            for (const name of ['keyCode', 'which', 'charCode'])
                Object.defineProperty(made, name, { value: event[name] });
            return made;
        }
        return new PointerEvent(event.type, {
            ...common, clientX: event.clientX, clientY: event.clientY, screenX: event.screenX,
            screenY: event.screenY, button: event.button, buttons: event.buttons, pointerId: event.pointerId,
            pointerType: event.pointerType, isPrimary: event.isPrimary, width: event.width,
            height: event.height, pressure: event.pressure,
        });
    }

    // A pointer held while loading has gone by the time the program gets
    // it, and the browser refuses to capture a pointer that is not there.
    for (const name of ['setPointerCapture', 'releasePointerCapture']) {
        canvas[name] = function (pointerId) {
            try {
                Element.prototype[name].call(this, pointerId);
            } catch (error) {
                if (error.name !== 'NotFoundError')
                    throw error;
            }
        };
    }

    const nextFrame = () => new Promise((done) => requestAnimationFrame(done));
    const wait = (ms) => new Promise((done) => setTimeout(done, ms));

    // Input made within a frame of the input before it, a click's press
    // and release, is given with it, for the program to take in one turn
    // as it would have taken them.
    const SAME_MOMENT_MS = 16;

    async function giveHeldInput() {
        giving = true;
        // The time between two, up to a second: a finger held still is
        // still held long enough for its menu, a double click still double.
        for (let i = 0; i < held.length; ++i) {
            const between = i > 0 ? Math.min(Math.max(held[i].time - held[i - 1].time, 0), 1000) : 0;
            if (between >= SAME_MOMENT_MS)
                await wait(between);
            canvas.dispatchEvent(again(held[i].event));
        }
        held.length = 0;
        giving = false;
        holding = false;
    }

    // The picture goes once the program has drawn what it shows first: the
    // toolkit draws at the next animation frame, on the canvas beneath.
    async function replaceFirstFrame(program) {
        while (!JSON.parse(program.UTF16ToString(program._zakhod_windows())).length) {
            // A program that ended before it showed anything has nothing to replace it with.
            if (body.dataset.state !== 'running')
                return;
            await nextFrame();
        }
        await nextFrame();
        await nextFrame();
        firstFrame.hidden = true;
        line.hidden = true;
        await giveHeldInput();
    }

    // A phone's browser brings up its keyboard only for a focus given while
    // the touch is being handled; the toolkit handles the touch later, from
    // its queue, so the page gives its keyboard's element the focus here
    // when the touch lands in a field. The toolkit then finds it focused.
    function focusForKeyboard(program) {
        window.addEventListener('touchend', (event) => {
            const touch = event.changedTouches[0];
            if (holding || !touch || !program._zakhod_takes_text_at(Math.round(touch.clientX), Math.round(touch.clientY)))
                return;
            document.querySelector('body > input')?.focus({ preventScroll: true });
        }, { capture: true, passive: true });
    }

    function fail(reason) {
        console.error('zakhod:', reason);
        document.getElementById('failure').textContent = String(reason);
        canvas.remove();
        firstFrame.hidden = true;
        line.hidden = true;
        holding = false;
        enter('failed');
    }

    // Resolves when the first frame is on screen, or has failed to load:
    // then the loading notice stands in for it. The download waits for it,
    // so that the picture has the network to itself.
    function showFirstFrame() {
        return new Promise((resolve) => {
            const shown = () => {
                placeFirstFrame();
                firstFrame.hidden = false;
                line.hidden = false;
                // Drawn at the next frame, and on screen once that is done.
                requestAnimationFrame(() => setTimeout(resolve));
            };
            const missing = () => {
                firstFrame.hidden = true;
                document.getElementById('loading').hidden = false;
                holding = false;
                resolve();
            };
            if (firstFrame.complete)
                (firstFrame.naturalWidth ? shown : missing)();
            else {
                firstFrame.addEventListener('load', shown, { once: true });
                firstFrame.addEventListener('error', missing, { once: true });
            }
        });
    }

    async function start() {
        enter('loading');
        showProgress(0);
        if (typeof WebAssembly !== 'object')
            return fail('этот браузер не выполняет WebAssembly');
        // The toolkit draws every window through WebGL 1 (which its default
        // surface format asks for): without it the page would stay blank.
        const gl = document.createElement('canvas').getContext('webgl');
        if (!gl)
            return fail('этот браузер не даёт WebGL, а без него программе нечем рисовать окна');
        gl.getExtension('WEBGL_lose_context')?.loseContext();
        await showFirstFrame();
        const [module] = await Promise.all([compileModule('zakhod.wasm'), loadScript('zakhod.js')]);
        // The module object is the program's runtime; createQtAppInstance
        // comes from zakhod.js.
        const program = await window.createQtAppInstance({
            qtContainerElements: [canvas],
            instantiateWasm(imports, done) {
                WebAssembly.instantiate(module, imports).then((instance) => done(instance, module), fail);
                return {};
            },
            print: (text) => console.log(text),
            printErr: (text) => console.warn(text),
            preRun: [() => enter('running')],
            zakhodEnded(status) {
                // The program's windows are gone with it; so is its canvas,
                // and with it every event it listened to.
                canvas.remove();
                firstFrame.hidden = true;
                body.dataset.exitStatus = String(status);
                enter('ended');
            },
            onAbort: fail,
        });
        // What the program shows, for tools and tests that cannot read the
        // canvas: its windows topmost first (see the program's PageWindows).
        window.zakhodWindows = () =>
            (body.dataset.state === 'running' ? JSON.parse(program.UTF16ToString(program._zakhod_windows())) : []);
        // The keyboard's element is reached by the page's script alone: not
        // by Tab, and so not inside what assistive technology is told to skip.
        const keyboardElement = document.querySelector('body > input');
        if (keyboardElement)
            keyboardElement.tabIndex = -1;
        focusForKeyboard(program);
        await replaceFirstFrame(program);
        // A later visit starts from what this one downloaded, offline too.
        navigator.serviceWorker?.register('sw.js').catch((error) => console.warn('zakhod: no offline copy:', error));
    }

    // A fresh page is a fresh program; the browser keeps the download.
    document.getElementById('restart').addEventListener('click', () => location.reload());
    document.getElementById('retry').addEventListener('click', () => location.reload());
    start().catch(fail);
})();
