// The page's times in Debian's Chromium, headless, for scripts/bench-web.sh:
//   - navigation to a drawn, usable diagram (the core compiled, the page built, the next frame
//     painted), against a page of the same size that only draws an empty picture: the cost of
//     bringing the bytes in is the floor;
//   - a Run of the longest program (seven LOADs and a JUMP back to the first: the jump limit
//     reached, a crash, 2,064 instructions), from the click on Run to the frame painted with the
//     crashed diagram under the crash message, as bench/startup/run_longest.cpp times the window.
//     Of that time, the page's work: the click's task (the run, the diagram, the message opened
//     and placed) and the frame that draws them. Between the two the page waits for the
//     browser's frame clock, as long for a page that does next to nothing: a page whose click
//     only colours a box and opens a message has its time too, the browser's floor.
// Times are the page's own clock: from the start of the navigation, and from the moment the page
// is handed the click. Each navigation has a fresh browser context, so that nothing kept in the
// page's storage comes back.
//   node bench/web/page_times.mjs PAGE.html CHROMIUM [repetitions]
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// The pinned puppeteer-core of the page's tests.
const puppeteer = createRequire(path.join(root, 'web/package.json'))('puppeteer-core');

const [pageFile, chromium, repetitionsText] = process.argv.slice(2);
if (!chromium) {
    console.error('usage: node page_times.mjs PAGE.html CHROMIUM [repetitions]');
    process.exit(2);
}
const repetitions = Number(repetitionsText ?? 20);

// A page of exactly the page's size that draws an empty picture of the diagram's size: the
// texts of the page's own scripts (its script and its data blocks) come along as inert text,
// so that as many bytes are read and parsed.
function emptyPicturePage(folder) {
    const page = readFileSync(pageFile);
    const html = page.toString('latin1');
    const texts = [...html.matchAll(/<script[^>]*>([^]*?)<\/script>/gu)].map((m) => m[1]);
    const scripts = Buffer.from(texts.join(''), 'latin1');
    const head = Buffer.from('<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">' +
        '<title>Empty picture</title></head><body data-ready="true">' +
        '<svg width="442" height="305" viewBox="0 0 442 305"></svg><script type="text/plain">');
    const tail = Buffer.from('</script></body></html>\n');
    // The scripts' texts, and as much of them again as the page's styles and markup take.
    const fill = page.length - head.length - tail.length;
    const text = Buffer.concat([scripts, scripts]).subarray(0, fill);
    if (text.length !== fill) {
        throw new Error('the empty picture comes out smaller than the page');
    }
    const file = path.join(folder, 'empty-picture.html');
    writeFileSync(file, Buffer.concat([head, text, tail]));
    return file;
}

// Runs in every document before its own scripts: notes when the first frame after the page
// marks itself ready has been painted, and the time of each click.
function observe() {
    // The next frame's callbacks, then the first task after its drawing: a message, which the
    // browser runs ahead of its timers. The frame's callbacks come once the browser's frame
    // clock has begun the frame.
    const painted = () => new Promise((resolve) => {
        requestAnimationFrame(() => {
            window.kestrixFrameBegun = performance.now();
            const channel = new MessageChannel();
            channel.port1.onmessage = () => resolve(performance.now());
            channel.port2.postMessage(null);
        });
    });
    const ready = () => document.body?.dataset.ready === 'true';
    window.kestrixReady = new Promise((resolve) => {
        const look = () => (ready() ? painted().then(resolve) : requestAnimationFrame(look));
        look();
    });
    // The moment the page is handed the click (with the button's release, as the window's
    // clicked()), as the window is handed QTest's: the browser's own way from its input to the
    // page, like the system's to the window, lies outside either.
    window.addEventListener('click', () => {
        window.kestrixClicked = performance.now();
    }, true);
    // The end of the click's task: after the page's own listeners and the work they left for
    // their microtasks (the message placed), when the window's listener's comes.
    window.addEventListener('click', () => {
        queueMicrotask(() => {
            window.kestrixClickDone = performance.now();
        });
    });
    // The frame after the boxes turn to the crashed colour.
    window.kestrixCrashPainted = () => new Promise((resolve) => {
        const box = document.getElementById('Shape1');
        const before = box.getAttribute('fill');
        const watch = new MutationObserver(() => {
            if (box.getAttribute('fill') !== before) {
                watch.disconnect();
                painted().then(resolve);
            }
        });
        watch.observe(box, {attributes: true, attributeFilter: ['fill']});
    });
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const n = sorted.length;
    return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

async function freshTab(browser) {
    const context = await browser.createBrowserContext();
    const tab = await context.newPage();
    await tab.setViewport({width: 480, height: 360});
    await tab.evaluateOnNewDocument(observe);
    return {tab, context};
}

async function navigation(browser, url) {
    const {tab, context} = await freshTab(browser);
    await tab.goto(url);
    const ms = await tab.evaluate(() => window.kestrixReady);
    await context.close();
    return ms;
}

// A click's times once its frame is painted: from the click, and the page's work (the click's
// task, and the frame from its callbacks on), without the wait between them.
async function clickTimes(tab, painted) {
    const end = await painted;
    const {clicked, done, begun} = await tab.evaluate(() => ({clicked: window.kestrixClicked,
        done: window.kestrixClickDone, begun: window.kestrixFrameBegun}));
    return {elapsed: end - clicked, work: (done - clicked) + (end - begun)};
}

// Clicks Run on the longest program; the crash message is answered and the page starts again
// on a new program, ready for the next repetition.
async function longestRun(tab) {
    await tab.click('#m7', {clickCount: 3});
    await tab.keyboard.type('10010000');
    await tab.focus('#runbtn'); // the cell check runs here, not inside the timed click
    const painted = tab.evaluate(() => window.kestrixCrashPainted());
    await tab.click('#runbtn');
    const times = await clickTimes(tab, painted);
    const text = await tab.$eval('dialog[open] p', (p) => p.textContent);
    if (!text.includes('infinite iteration')) {
        throw new Error(`the Run ended otherwise: ${text}`);
    }
    await tab.keyboard.press('Enter');
    await tab.waitForFunction(() => !document.querySelector('dialog[open]'));
    return times;
}

// The browser's floor for a click: a page whose Run only colours its box as the crash does and
// opens the crash message, with the page's cell, box and button.
function clickFloorPage(folder) {
    const file = path.join(folder, 'click-floor.html');
    writeFileSync(file, `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Click floor</title></head><body>
<input id="m7" maxlength="8"><svg width="442" height="305" viewBox="0 0 442 305">
<rect id="Shape1" x="10.5" y="10.5" width="100" height="60" fill="rgb(255, 255, 255)"
 stroke="rgb(0, 0, 0)"/></svg><button id="runbtn" type="button">Run</button>
<dialog id="message"><h2>Error</h2><p></p><form method="dialog"><button>OK</button></form></dialog>
<script>
const box = document.getElementById('Shape1');
const message = document.getElementById('message');
document.getElementById('runbtn').addEventListener('click', () => {
    box.setAttribute('fill', 'rgb(255, 0, 0)');
    message.querySelector('p').textContent = 'The crash message: an infinite iteration';
    message.showModal();
    message.addEventListener('close', () => box.setAttribute('fill', 'rgb(255, 255, 255)'),
        {once: true});
});
document.body.dataset.ready = 'true';
</script></body></html>
`);
    return file;
}

const work = mkdtempSync(path.join(tmpdir(), 'kestrix-page-times-'));
const browser = await puppeteer.launch({executablePath: chromium, headless: true,
    // Each frame drawn as soon as it is ready, as the window paints on the offscreen platform.
    args: ['--no-sandbox', '--disable-frame-rate-limit', '--disable-gpu-vsync']});
try {
    const pageUrl = pathToFileURL(path.resolve(pageFile)).href;
    const emptyUrl = pathToFileURL(emptyPicturePage(work)).href;
    // A warm-up of each, then the two alternately.
    await navigation(browser, pageUrl);
    await navigation(browser, emptyUrl);
    const page = [];
    const empty = [];
    for (let i = 0; i < repetitions; ++i) {
        page.push(await navigation(browser, pageUrl));
        empty.push(await navigation(browser, emptyUrl));
    }
    console.log(`navigation, the page: median ${median(page).toFixed(1)} ms`);
    console.log(`navigation, an empty picture of the same size: median ${median(empty).toFixed(1)} ms`);

    const {tab} = await freshTab(browser);
    const cdp = await browser.target().createCDPSession();
    // The crash routine's download goes to the work folder.
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allowAndName', downloadPath: work,
        browserContextId: tab.browserContext().id});
    await tab.goto(pageUrl);
    await tab.evaluate(() => window.kestrixReady);
    const floor = (await freshTab(browser)).tab;
    await floor.goto(pathToFileURL(clickFloorPage(work)).href);
    await floor.evaluate(() => window.kestrixReady);
    // A warm-up of each, then the two alternately.
    await longestRun(tab);
    await longestRun(floor);
    const runs = [];
    const floors = [];
    for (let i = 0; i < repetitions; ++i) {
        runs.push(await longestRun(tab));
        floors.push(await longestRun(floor));
    }
    const line = (what, values) => console.log(`${what}: median ` +
        `${median(values).toFixed(3)} ms, min ${Math.min(...values).toFixed(3)} ms, ` +
        `max ${Math.max(...values).toFixed(3)} ms over ${repetitions} runs`);
    line('longest Run, click to painted diagram', runs.map((r) => r.elapsed));
    line('longest Run, the page\'s work', runs.map((r) => r.work));
    line('a click that only colours a box and opens a message, click to painted',
        floors.map((r) => r.elapsed));
} finally {
    await browser.close();
    rmSync(work, {recursive: true, force: true});
}
