// Starts the program in the page: downloads its WebAssembly module with a
// progress bar, runs it on the canvas, and when the program ends, says so and
// offers to start it again. Everything comes from the page's own folder.
'use strict';

(function () {
    const body = document.body;
    const canvas = document.getElementById('screen');

    // The page's state is also what the tests wait for: loading, running,
    // ended or failed.
    function enter(state) {
        body.dataset.state = state;
        for (const id of ['loading', 'ended', 'failed'])
            document.getElementById(id).hidden = id !== state;
    }

    // The least desktop every window of the program stands on whole: the
    // largest, the picture window, is 400 x 591 without a frame. A smaller
    // screen (a phone's, 360 pixels wide, or one turned on its side) shows
    // the page's desktop drawn smaller as a whole, by the page's viewport:
    // the program is given a desktop of at least this size, and the
    // browser fits it to the screen. Turning the phone fits it anew.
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
        const wanted = `width=${Math.round(width / fit)}, initial-scale=${fit.toFixed(4)}, `
                       + `minimum-scale=${fit.toFixed(4)}, maximum-scale=${fit.toFixed(4)}, user-scalable=no`;
        if (viewport.content !== wanted)
            viewport.content = wanted;
    }
    fitDesktop();
    window.addEventListener('resize', fitDesktop);
    window.visualViewport?.addEventListener('resize', fitDesktop);
    window.addEventListener('orientationchange', fitDesktop);

    function megabytes(bytes) {
        return (bytes / 1048576).toFixed(1).replace('.', ',');
    }

    function showProgress(received, total) {
        const progress = document.getElementById('progress');
        const text = document.getElementById('progress-text');
        if (total > 0) {
            progress.max = total;
            progress.value = Math.min(received, total);
            text.textContent = `${megabytes(received)} из ${megabytes(total)} МБ`;
        } else {
            progress.removeAttribute('value');
            text.textContent = `${megabytes(received)} МБ`;
        }
    }

    // Reads a response to its end, reporting progress. A server that
    // compresses gives the compressed length, which says nothing of the
    // bytes read: the bar then only shows that something is happening.
    async function download(url) {
        const response = await fetch(url);
        if (!response.ok)
            throw new Error(`${url}: ${response.status} ${response.statusText}`);
        const length = response.headers.get('Content-Encoding') ? 0 : Number(response.headers.get('Content-Length')) || 0;
        if (!response.body)
            return new Uint8Array(await response.arrayBuffer());
        const reader = response.body.getReader();
        let bytes = new Uint8Array(length || 1 << 20);
        let received = 0;
        for (;;) {
            const { done, value } = await reader.read();
            if (done)
                break;
            if (received + value.length > bytes.length) {
                const larger = new Uint8Array(Math.max(bytes.length * 2, received + value.length));
                larger.set(bytes.subarray(0, received));
                bytes = larger;
            }
            bytes.set(value, received);
            received += value.length;
            showProgress(received, length);
        }
        return bytes.subarray(0, received);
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

    function fail(reason) {
        console.error('zakhod:', reason);
        document.getElementById('failure').textContent = String(reason);
        canvas.remove();
        enter('failed');
    }

    async function start() {
        enter('loading');
        showProgress(0, 0);
        if (typeof WebAssembly !== 'object')
            return fail('этот браузер не выполняет WebAssembly');
        // The toolkit draws every window through WebGL 1 (which its default
        // surface format asks for): without it the page would stay blank.
        const gl = document.createElement('canvas').getContext('webgl');
        if (!gl)
            return fail('этот браузер не даёт WebGL, а без него программе нечем рисовать окна');
        gl.getExtension('WEBGL_lose_context')?.loseContext();
        const [bytes] = await Promise.all([download('zakhod.wasm'), loadScript('zakhod.js')]);
        const module = await WebAssembly.compile(bytes);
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
                body.dataset.exitStatus = String(status);
                enter('ended');
            },
            onAbort: fail,
        });
        // What the program shows, for tools and tests that cannot read the
        // canvas: its windows topmost first (see the program's PageWindows).
        window.zakhodWindows = () =>
            (body.dataset.state === 'running' ? JSON.parse(program.UTF16ToString(program._zakhod_windows())) : []);
    }

    // A fresh page is a fresh program; the browser keeps the download.
    document.getElementById('restart').addEventListener('click', () => location.reload());
    document.getElementById('retry').addEventListener('click', () => location.reload());
    start().catch(fail);
})();
