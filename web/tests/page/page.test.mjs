// The page is one file that loads nothing from elsewhere, and its diagram is the desktop's: the
// desktop's names, places and colours, from the core's table.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launch, openPage, pageUrl} from './browser.mjs';

let browser;
before(async () => {
    browser = await launch();
});
after(() => browser.close());

test('the page opens from file:// with nothing fetched and nothing refused', async () => {
    const {page, requests, errors} = await openPage(browser);
    assert.deepEqual(requests.filter((url) => !url.startsWith('data:')), [pageUrl]);
    assert.deepEqual(errors, []);
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]',
        (meta) => meta.content);
    assert.match(policy, /^default-src 'none'; /);
    assert.doesNotMatch(policy, /unsafe-inline|https?:|\*/);
    await page.close();
});

test('the tables put into the page are those of its core', async () => {
    const {page, errors} = await openPage(browser);
    const [put, core] = await page.evaluate(async () => {
        const machine = new Machine(await createKestrixCore());
        try {
            return [[coreTables, corePracticeTables], [machine.tables(), machine.practiceTables()]];
        } finally {
            machine.delete();
        }
    });
    assert.deepEqual(put, core);
    assert.ok(put[0].diagram.items.length > 0 && put[1].rules.length > 0);
    assert.deepEqual(errors, []);
    await page.close();
});

const places = [
    {id: 'm0', rect: [344, 80, 81, 21]},
    {id: 'm7', rect: [344, 248, 81, 21]},
    {id: 'runbtn', rect: [8, 272, 89, 25]},
    {id: 'stepbtn', rect: [104, 272, 89, 25]},
    {id: 'Shape1', rect: [40, 8, 89, 41]},
    {id: 'Shape4', rect: [296, 56, 137, 225]},
    {id: 'Shape11', rect: [256, 232, 41, 9]},
    {id: 'Shape27', rect: [96, 48, 9, 17]},
];

test('the cells, buttons, boxes and bars lie where the desktop has them', async () => {
    const {page} = await openPage(browser);
    const origin = await page.$eval('#window', (e) => e.getBoundingClientRect().toJSON());
    for (const {id, rect} of places) {
        // A box's outline is drawn on its edge pixels, half a pixel either side of its line.
        const box = await page.$eval(`#${id}`, (e) => {
            const r = e.getBoundingClientRect();
            const half = Number(e.getAttribute('stroke-width') ?? 0) / 2;
            return {x: r.x - half, y: r.y - half, width: r.width + 2 * half,
                height: r.height + 2 * half};
        });
        assert.deepEqual([box.x - origin.x, box.y - origin.y, box.width, box.height], rect, id);
    }
    await page.close();
});

test('every name of the desktop is an element of the page', async () => {
    const {page} = await openPage(browser);
    const names = ['mar', 'pc', 'cir', 'cu', 'mrb', 'mwb', 'accu1', 'accu2', 'runbtn', 'stepbtn',
        ...[...Array(8).keys()].map((i) => `m${i}`),
        ...[...Array(27).keys()].map((i) => `Shape${i + 1}`)];
    const missing = await page.evaluate((ids) => ids.filter((id) => !document.getElementById(id)),
        names);
    assert.deepEqual(missing, []);
    await page.close();
});

const colours = [
    {id: 'Shape1', fill: 'rgb(255, 255, 255)'},
    {id: 'Shape11', fill: 'rgb(0, 0, 255)'},
    {id: 'Shape17', fill: 'rgb(0, 128, 0)'},
    {id: 'Shape23', fill: 'rgb(255, 0, 0)'},
];

test('the boxes and the three paths have the desktop\'s colours', async () => {
    const {page} = await openPage(browser);
    for (const {id, fill} of colours) {
        assert.equal(await page.$eval(`#${id}`, (e) => getComputedStyle(e).fill), fill, id);
    }
    await page.close();
});
