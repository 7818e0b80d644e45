// Where the page's messages open: beside the diagram, not over it, where the window is wide (or
// tall) enough, as the desktop places its messages beside the main window; else in the corner
// of the window that covers least of it. Every message stays in the window, also when the window
// is made smaller while it is open.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';

import {launch, openMessage, openPage, typeProgram} from './browser.mjs';

const source = fileURLToPath(new URL('../../../', import.meta.url));
const exampleFile = (name) => path.join(source, 'examples', `${name}.KXP`);
const cellsOf = (name) => readFileSync(exampleFile(name), 'latin1').split('\r\n').slice(2);

let browser;
before(async () => {
    browser = await launch();
});
after(() => browser.close());

// A program file of another version, which Open refuses with a message.
function otherVersion() {
    const lines = readFileSync(exampleFile('ADD'), 'latin1').split('\r\n');
    lines[1] = '2';
    const file = path.join(mkdtempSync(path.join(tmpdir(), 'kestrix-place-')), 'OTHER.KXP');
    writeFileSync(file, Buffer.from(lines.join('\r\n'), 'latin1'));
    return file;
}

const messages = [
    {name: 'a step message', title: 'Kestrix : CPU', open: async (page) => {
        await typeProgram(page, cellsOf('ADD'));
        await page.click('#stepbtn');
    }},
    {name: 'the division report', title: 'Kestrix : CPU', open: async (page) => {
        await typeProgram(page, ['00000110', '01010111', '11110000', '00000000', '00000000',
            '00000000', '00001000', '00000000']);
        await page.click('#runbtn');
    }},
    {name: 'the crash text', title: 'Error', open: async (page) => {
        await typeProgram(page, cellsOf('CRASH'));
        await page.click('#runbtn');
    }},
    {name: 'the save question', title: 'Confirm', open: async (page) => {
        await typeProgram(page, ['1']);
        await page.click('#File1');
        await page.click('#New1');
    }},
    {name: 'the refusal of a program file', title: 'Kestrix : CPU', open: async (page) => {
        const [chooser] = await Promise.all([page.waitForFileChooser(),
            page.click('#File1').then(() => page.click('#Open1'))]);
        await chooser.accept([otherVersion()]);
    }},
];

// The open message's box and the diagram's, in the window's pixels.
function boxes(page) {
    return page.evaluate(() => {
        const box = (element) => {
            const {left, top, right, bottom} = element.getBoundingClientRect();
            return {left, top, right, bottom};
        };
        return {message: box(document.querySelector('dialog[open]')),
            diagram: box(document.getElementById('window')),
            width: document.documentElement.clientWidth,
            height: document.documentElement.clientHeight};
    });
}

const near = (a, b) => Math.abs(a - b) < 0.5;
const inWindow = ({message, width, height}) => message.left >= 0 && message.top >= 0 &&
    message.right <= width + 0.5 && message.bottom <= height + 0.5;
const overDiagram = ({message, diagram}) => message.left < diagram.right &&
    diagram.left < message.right && message.top < diagram.bottom && diagram.top < message.bottom;

const windows = [
    {name: 'right of the diagram in a wide window', width: 1280, height: 800,
        place: (b) => near(b.message.left, b.diagram.right + 8) &&
            near(b.message.top, b.diagram.top) && !overDiagram(b)},
    {name: 'below the diagram in a narrow, tall window', width: 520, height: 900,
        place: (b) => near(b.message.left,
            Math.min(b.diagram.left, b.width - (b.message.right - b.message.left))) &&
            near(b.message.top, b.diagram.bottom + 8) && !overDiagram(b)},
    {name: 'in a corner of a small window', width: 480, height: 360,
        place: (b) => (near(b.message.left, 0) || near(b.message.right, b.width)) &&
            (near(b.message.top, 0) || near(b.message.bottom, b.height))},
];

for (const message of messages) {
    for (const shape of windows) {
        test(`${message.name} opens ${shape.name}`, async () => {
            const {page} = await openPage(browser);
            await page.setViewport({width: shape.width, height: shape.height});
            await message.open(page);
            await page.waitForSelector('dialog[open]');
            const shown = await openMessage(page);
            assert.equal(shown.title, message.title);
            assert.equal(shown.modal, true);
            const placed = await boxes(page);
            assert.ok(inWindow(placed), JSON.stringify(placed));
            assert.ok(shape.place(placed), JSON.stringify(placed));
            await page.close();
        });
    }
}

test('an open message stays in the window as it is made smaller, and beside the diagram again',
    async () => {
        const {page} = await openPage(browser);
        await page.setViewport({width: 1280, height: 800});
        await messages[0].open(page);
        await page.waitForSelector('dialog[open]');
        for (const shape of [windows[2], windows[1], windows[0]]) {
            await page.setViewport({width: shape.width, height: shape.height});
            await page.waitForFunction((width) =>
                document.documentElement.clientWidth === width, {}, shape.width);
            // The resize has been handled once the next frame begins.
            await page.evaluate(() => new Promise((resolve) =>
                requestAnimationFrame(() => requestAnimationFrame(resolve))));
            const placed = await boxes(page);
            assert.ok(inWindow(placed), `${shape.name}: ${JSON.stringify(placed)}`);
            assert.ok(shape.place(placed), `${shape.name}: ${JSON.stringify(placed)}`);
        }
        await page.close();
    });
