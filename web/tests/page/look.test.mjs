// How the page looks and reads: axe-core's rules on the page at start, with a message open and
// with the Trace panel open.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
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
