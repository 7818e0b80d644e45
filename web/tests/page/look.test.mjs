// How the page looks and reads: axe-core's rules on the page at start, with a message open,
// with the Trace panel open and with its rows (one selected) beside a step message; the
// diagram's texts under a light and a dark colour scheme; the diagram's pixels at the desktop
// window tests' points (tests/ui/windowfixture.h).
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {inflateSync} from 'node:zlib';
import {after, before, test} from 'node:test';

import {launch, openPage, typeProgram} from './browser.mjs';

// axe-core from the lock file's package, never from the network.
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
    'utf8');

let browser;
before(async () => {
    browser = await launch();
});
after(() => browser.close());

// axe-core's violations on the page as it stands, each as its rule and the elements it names.
async function violations(page) {
    await page.evaluate(axeSource);
    const found = await page.evaluate(async () => (await window.axe.run(document)).violations);
    return found.map((v) => ({rule: v.id, nodes: v.nodes.map((n) => n.target.join(' '))}));
}

const states = [
    {name: 'at start', reach: async () => {}},
    {name: 'with a message open', reach: async (page) => {
        await typeProgram(page, ['00000110', '01010111', '11110000', '00000000', '00000000',
            '00000000', '00001000', '00000000']); // a division by zero
        await page.click('#runbtn');
        await page.waitForSelector('dialog[open]');
    }},
    {name: 'with the Trace panel open', reach: async (page) => {
        await page.click('#View1 > button');
        await page.click('#Trace1');
        await page.waitForSelector('#trace:not([hidden])');
    }},
    {name: 'with a Run\'s rows in the Trace panel, one selected, Decimal on, and a Step run\'s ' +
        'beside its message', reach: async (page) => {
        await typeProgram(page, ['00000110', '00010111', '00100101', '11110000']);
        await page.click('#runbtn');
        await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
        await page.click('#View1 > button');
        await page.click('#Trace1');
        await page.click('#decimal');
        await page.click('#traceTable tbody tr:nth-child(2) td');
        await page.click('#stepbtn');
        await page.waitForSelector('dialog[open]');
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => document.querySelectorAll('#traceTable tbody tr')
            .length === 8);
    }},
];

for (const row of states) {
    test(`axe-core finds no violation ${row.name}`, async () => {
        const {page} = await openPage(browser);
        await row.reach(page);
        assert.deepEqual(await violations(page), []);
        await page.close();
    });
}

// WCAG's relative luminance and contrast of two "rgb(r, g, b)" colours.
function luminance(colour) {
    const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
        const s = Number(c) / 255;
        return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a, b) {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
}

// Each text of the diagram, a register field's or a caption's, with its colour and the colour
// under it: the box it lies in, or the window's background.
function diagramTexts(page) {
    return page.evaluate(() => {
        const boxes = [...document.querySelectorAll('#window svg rect[stroke]')]
            .map((r) => ({rect: r.getBoundingClientRect(), fill: getComputedStyle(r).fill}));
        const under = (element) => {
            const r = element.getBoundingClientRect();
            const [x, y] = [r.left + r.width / 2, r.top + r.height / 2];
            const box = boxes.find((b) => x >= b.rect.left && x <= b.rect.right &&
                y >= b.rect.top && y <= b.rect.bottom);
            return box ? box.fill :
                getComputedStyle(document.getElementById('window')).backgroundColor;
        };
        return [...document.querySelectorAll('#window svg text, #window .field')].map((e) => ({
            name: e.id,
            colour: e instanceof SVGElement ? getComputedStyle(e).fill : getComputedStyle(e).color,
            background: under(e),
        }));
    });
}

for (const scheme of ['light', 'dark']) {
    test(`under the ${scheme} colour scheme every text of the diagram reads at 4.5:1 at least`,
        async () => {
            const {page} = await openPage(browser);
            await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
            const texts = await diagramTexts(page);
            assert.ok(texts.length > 0);
            for (const text of texts) {
                assert.ok(contrast(text.colour, text.background) >= 4.5,
                    `${text.name}: ${text.colour} on ${text.background}`);
            }
            // The boxes keep the desktop's white, their texts its black.
            const boxFills = await page.$$eval('#window svg rect[stroke]',
                (rects) => rects.map((r) => getComputedStyle(r).fill));
            assert.deepEqual(boxFills, boxFills.map(() => 'rgb(255, 255, 255)'));
            // The page and its menus follow the scheme.
            const body = await page.$eval('body', (e) => getComputedStyle(e).backgroundColor);
            assert.equal(luminance(body) < 0.2, scheme === 'dark', body);
            await page.click('#File1');
            const menu = await page.$eval('#File1 + [role="menu"]', (e) => ({
                background: getComputedStyle(e).backgroundColor,
                colour: getComputedStyle(e.querySelector('[role="menuitem"]')).color}));
            assert.equal(luminance(menu.background) < 0.2, scheme === 'dark', menu.background);
            assert.ok(contrast(menu.colour, menu.background) >= 4.5, JSON.stringify(menu));
            await page.close();
        });
}

// A PNG as Chromium writes a screenshot (8 bits a channel, RGB or RGBA, not interlaced):
// the colour at a point as "rgb(r, g, b)".
function decodePng(png) {
    let offset = 8;
    let width = 0;
    let channels = 0;
    const data = [];
    while (offset < png.length) {
        const length = png.readUInt32BE(offset);
        const type = png.toString('latin1', offset + 4, offset + 8);
        const body = png.subarray(offset + 8, offset + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            assert.equal(body[8], 8, 'bit depth');
            assert.equal(body[12], 0, 'interlace');
            channels = {2: 3, 6: 4}[body[9]];
        } else if (type === 'IDAT') {
            data.push(body);
        }
        offset += 12 + length;
    }
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const rows = [];
    for (let y = 0; y * (stride + 1) < raw.length; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const previous = rows[y - 1] ?? Buffer.alloc(stride);
        const row = Buffer.alloc(stride);
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? row[i - channels] : 0;
            const b = previous[i];
            const c = i >= channels ? previous[i - channels] : 0;
            const p = a + b - c;
            const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c)
                ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
            row[i] = (line[i] + [0, a, b, (a + b) >> 1, paeth][filter]) & 0xff;
        }
        rows.push(row);
    }
    return ([x, y]) => {
        const at = x * channels;
        return `rgb(${rows[y][at]}, ${rows[y][at + 1]}, ${rows[y][at + 2]})`;
    };
}

// tests/ui/windowfixture.h's boxPoints and barPoints, with the desktop's colours at scale 1.
const white = 'rgb(255, 255, 255)';
const blue = 'rgb(0, 0, 255)';
const green = 'rgb(0, 128, 0)';
const red = 'rgb(255, 0, 0)';
const diagramPoints = [
    ['Shape1 CU', [125, 45], white], ['Shape2 ALU', [117, 213], white],
    ['Shape3 CIR', [253, 149], white], ['Shape4 MS (RAM)', [429, 277], white],
    ['Shape5 MWB', [253, 253], white], ['Shape6 MRB', [253, 213], white],
    ['Shape7 PC/SCR', [253, 45], white], ['Shape8 MAR', [389, 45], white],
    ['Shape9 ACCU1', [109, 157], white], ['Shape10 ACCU2', [109, 205], white],
    ['Shape11', [276, 236], blue], ['Shape12', [276, 196], blue], ['Shape13', [110, 236], blue],
    ['Shape14', [68, 222], blue], ['Shape15', [204, 164], blue], ['Shape16', [140, 132], blue],
    ['Shape17', [244, 84], green], ['Shape18', [276, 20], green], ['Shape19', [260, 60], green],
    ['Shape20', [288, 36], green], ['Shape21', [276, 48], green], ['Shape22', [348, 52], green],
    ['Shape23', [144, 28], red], ['Shape24', [172, 84], red], ['Shape25', [60, 72], red],
    ['Shape26', [136, 60], red], ['Shape27', [100, 52], red],
];

for (const scheme of ['light', 'dark']) {
    test(`under the ${scheme} colour scheme the diagram has the desktop's colours at its points`,
        async () => {
            const {page} = await openPage(browser);
            await page.setViewport({width: 800, height: 600, deviceScaleFactor: 1});
            await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
            const pixel = decodePng(Buffer.from(await (await page.$('#window')).screenshot()));
            for (const [name, point, colour] of diagramPoints) {
                assert.equal(pixel(point), colour, name);
            }
            await page.close();
        });
}
