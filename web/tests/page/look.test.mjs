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
