// Draws the page's own pictures with the program itself: its first frame,
// the dial-up window as it stands when it has just started, at 1, 2 and 3
// device pixels to the pixel (the page shows it the moment it opens, while
// the program downloads), and the link's preview, the dial-up window on the
// page's desktop at 1200 x 630. The built page is served on 127.0.0.1 and
// opened in headless Chromium, so every pixel is the program's.
//   node page-pictures.cjs PAGE_FOLDER OUT_FOLDER
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [pageFolder, outFolder] = process.argv.slice(2);
if (!pageFolder || !outFolder) {
    console.error('usage: node page-pictures.cjs PAGE_FOLDER OUT_FOLDER');
    process.exit(2);
}
const DIALUP = 'Заход к провайдеру в сети...';
const WAIT_MS = 60000;
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.ico': 'image/x-icon', '.png': 'image/png', '.json': 'application/json' };

// The page as it is built, but for the pictures this draws: the program
// must be what is seen, never a picture of an earlier build. No service
// worker either, and nothing compressed.
function serve(folder) {
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/\/$/, '/index.html');
        const file = path.join(folder, path.normalize(name));
        if (!file.startsWith(path.resolve(folder)) || /^(first-frame-.*|preview\.png|sw\.js)$/.test(path.basename(file))) {
            response.writeHead(404).end();
            return;
        }
        fs.readFile(file, (error, data) => {
            if (error)
                response.writeHead(404).end();
            else
                response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' }).end(data);
        });
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The dial-up window's frame once the program has drawn it, in the page's pixels.
async function dialupFrame(page) {
    await page.waitForFunction((title) => window.zakhodWindows?.().some((w) => w.kind === 'window' && w.title === title),
                               { timeout: WAIT_MS, polling: 50 }, DIALUP);
    const windows = await page.evaluate(() => window.zakhodWindows());
    if (windows.length !== 1)
        throw new Error(`the program shows more than its dial-up window at start: ${JSON.stringify(windows)}`);
    // The toolkit draws on the next animation frame; the second one comes
    // after that drawing is on the canvas.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const [x, y, width, height] = windows[0].frame;
    return { x, y, width, height };
}

async function main() {
    const server = await serve(path.resolve(pageFolder));
    const url = `http://127.0.0.1:${server.address().port}/`;
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true,
        args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--enable-unsafe-swiftshader',
               '--disable-background-networking', '--disable-component-update', '--disable-sync',
               '--no-first-run', '--disable-quic'],
    });
    try {
        fs.mkdirSync(outFolder, { recursive: true });
        let size;
        for (const scale of [1, 2, 3]) {
            const page = await browser.newPage();
            await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: scale });
            await page.goto(url);
            const frame = await dialupFrame(page);
            if (size && (size.width !== frame.width || size.height !== frame.height))
                throw new Error(`the dial-up window is ${frame.width} x ${frame.height} at scale ${scale}, ${size.width} x ${size.height} at 1`);
            size = frame;
            await page.screenshot({ path: path.join(outFolder, `first-frame-${scale}x.png`), clip: frame });
            await page.close();
        }
        const page = await browser.newPage();
        await page.setViewport({ width: 1200, height: 630, deviceScaleFactor: 1 });
        await page.goto(url);
        await dialupFrame(page);
        await page.screenshot({ path: path.join(outFolder, 'preview.png') });
        await page.close();
        fs.writeFileSync(path.join(outFolder, 'first-frame.json'), JSON.stringify({ width: size.width, height: size.height }) + '\n');
    } finally {
        await browser.close();
        server.close();
    }
}

main().catch((error) => {
    console.error(`page-pictures: ${error.message}`);
    process.exit(1);
});
