// The learner aids of the page as a learner meets them: the tooltips of the cells and register
// fields, and the Trace panel with its table, Clear and Export. Every text is the core's: the
// tips equal its wordTip, the exports the native kestrix-check trace of the same program.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {bytes, latin1, loadCore, Machine, registers} from '../../core.mjs';
import {launch, openPage, typeProgram} from './browser.mjs';

function required(name) {
    const value = process.env[name];
    if (!value) {
        throw new Error(`${name} is not set: run the web_ tests through ctest`);
    }
    return value;
}

const core = await loadCore(createRequire(import.meta.url)(required('KESTRIX_CORE')));
const machine = new Machine(core);
const tables = machine.tables();
const fieldOf = Object.fromEntries(tables.registers.map((r) => [r.key, r.field]));
const unitOf = Object.fromEntries(tables.registers.map((r) => [r.key, r.unit]));
const wordTip = (text, field) => latin1(machine.wordTip(bytes(text), field));

const addingFile = path.join(required('KESTRIX_SOURCE'), 'examples/ADD.KXP');
const adding = ['00000110', '00010111', '00100101', '11110000', '00000000', '00000000',
    '00000011', '00000100'];

let browser;
before(async () => {
    browser = await launch();
});
after(async () => {
    await browser.close();
    machine.delete();
});

// What hovering shows and what a screen reader hears of an element.
async function aid(page, id) {
    await page.hover(`#${id}`);
    const handle = await page.$(`#${id}`);
    const node = await page.accessibility.snapshot({root: handle, interestingOnly: false});
    const title = await handle.evaluate((e) => e.title);
    const text = await handle.evaluate((e) => e.value ?? e.textContent);
    const described = await handle.evaluate((e) => e.getAttribute('aria-description'));
    return {title, text, described, name: node.name, description: node.description};
}

// What a screen reader hears of a tip: the browser's accessible description, whose white space
// runs are one blank each.
const heard = (tip) => tip.replace(/\s+/gu, ' ').trim();

test('each cell\'s tooltip and description are the core\'s reading of its text, as it changes',
    async () => {
        const {page, errors} = await openPage(browser);
        const rows = [
            {cell: 0, typed: null, text: '00000000'},
            {cell: 1, typed: '00010111', text: '00010111'},
            {cell: 2, typed: '<b>12', text: '<b>12'},
            {cell: 3, typed: '11111111', text: '11111111'},
        ];
        for (const row of rows) {
            if (row.typed !== null) {
                await page.click(`#m${row.cell}`, {clickCount: 3});
                await page.keyboard.down('Control');
                await page.keyboard.press('KeyA');
                await page.keyboard.up('Control');
                await page.keyboard.type(row.typed);
            }
            const shown = await aid(page, `m${row.cell}`);
            const address = tables.cells[row.cell].address;
            const tip = wordTip(row.text, 'cell');
            assert.deepEqual(shown, {title: tip, text: row.text, described: tip,
                name: `Memory cell ${address}`, description: heard(tip)}, `m${row.cell}`);
        }
        assert.deepEqual(errors, []);
        await page.close();
    });

test('each register field\'s name is its unit and its tooltip the core\'s reading, after a Run',
    async () => {
        const {page} = await openPage(browser);
        await typeProgram(page, adding);
        await page.click('#runbtn');
        await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
        const expected = {accu1: '00000111', cir: '11110000', mrb: '11110000', pc: '00000100'};
        for (const key of registers) {
            const shown = await aid(page, key);
            if (expected[key]) {
                assert.equal(shown.text, expected[key], key);
            }
            const tip = wordTip(shown.text, fieldOf[key]);
            assert.deepEqual(shown, {title: tip, text: shown.text, described: tip,
                name: unitOf[key], description: heard(tip)}, key);
        }
        await page.close();
    });

// The panel's rows as the learner reads them: each row's cells' texts.
function panelRows(page) {
    return page.$$eval('#traceTable tr', (rows) =>
        rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
}

const headings = ['Step', 'Cell', 'CIR', 'Instruction', 'PC', 'MAR', 'MRB', 'MWB', 'CU', 'ACCU1',
    'ACCU2', 'Cell changed'];
const addingRows = [
    ['1', '0000', '00000110', 'LOAD', '00000001', '00000110', '00000011', '00000000', '00000000',
        '00000011', '00000000', ''],
    ['2', '0001', '00010111', 'ADD', '00000010', '00000111', '00000100', '00000000', '00000001',
        '00000111', '00000100', ''],
    ['3', '0010', '00100101', 'STORE', '00000011', '00000101', '00100101', '00000111',
        '00000010', '00000111', '00000100', '0101: 00000000 -> 00000111'],
    ['4', '0011', '11110000', 'STOP', '00000100', '00000011', '11110000', '00000111', '00001111',
        '00000111', '00000100', ''],
];
const addingEnd = ['STOP ended the run after 4 instructions and 0 jumps.'];

const openings = [
    {name: 'the View menu', open: async (page) => {
        await page.click('#View1 > button');
        await page.click('#Trace1');
    }},
    {name: 'Alt+T', open: async (page) => {
        await page.keyboard.down('Alt');
        await page.keyboard.press('KeyT');
        await page.keyboard.up('Alt');
    }},
    // The desktop's shortcut, where the browser hands it to the page, as headless Chromium does.
    {name: 'Ctrl+T', open: async (page) => {
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyT');
        await page.keyboard.up('Control');
    }},
    {name: 'the keyboard through the menu', open: async (page) => {
        await page.focus('#View1 > button');
        await page.keyboard.press('Enter');
        await page.keyboard.press('Enter');
    }},
];

for (const row of openings) {
    test(`View > Trace by ${row.name}: the rows of a Run, then of a Step, then Clear`, async () => {
        const {page, errors} = await openPage(browser);
        assert.equal(await page.$eval('#trace', (e) => e.hidden), true);
        await typeProgram(page, adding);
        await page.click('#runbtn');
        await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
        await row.open(page);
        assert.equal(await page.$eval('#trace', (e) => e.hidden), false);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'trace');
        assert.deepEqual(await panelRows(page), [headings, ['Run 1'], ...addingRows, addingEnd]);

        await page.click('#stepbtn');
        for (let i = 0; i < 4; ++i) {
            await page.waitForSelector('dialog[open]');
            await page.keyboard.press('Enter');
            await page.waitForFunction(() => !document.querySelector('dialog[open]') ||
                document.activeElement === document.querySelector('dialog button'));
        }
        await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
        const rows = await panelRows(page);
        assert.deepEqual(rows.slice(0, 7), [headings, ['Run 1'], ...addingRows, addingEnd]);
        assert.deepEqual(rows[7], ['Run 2 (Step)']);
        assert.equal(rows.length, 13);

        await page.click('#clearbtn');
        assert.deepEqual(await panelRows(page), [headings]);
        assert.deepEqual(await page.$$eval('#trace .commands button', (list) =>
            list.map((b) => b.disabled)), [true, true, true, true]);
        assert.deepEqual(errors, []);
        await page.close();
    });
}

const exportsRows = [
    {button: 'exportcsv', file: 'trace.csv', format: 'csv'},
    {button: 'exportmd', file: 'trace.md', format: 'markdown'},
    {button: 'exporthtml', file: 'trace.html', format: 'html'},
];

test('each export downloads kestrix-check trace\'s bytes of the same program', {
    skip: !process.env.KESTRIX_CHECK && 'no native kestrix-check named at configure time',
}, async () => {
    const work = required('KESTRIX_WORK');
    mkdirSync(work, {recursive: true});
    const folder = mkdtempSync(path.join(work, 'downloads-'));
    const {page} = await openPage(browser);
    try {
        const session = await browser.target().createCDPSession();
        // Each page has a browser context of its own (browser.mjs): downloads are allowed there.
        await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder,
            browserContextId: page.browserContext().id, eventsEnabled: true});
        await typeProgram(page, adding);
        await page.click('#runbtn');
        await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
        await page.click('#View1 > button');
        await page.click('#Trace1');
        for (const row of exportsRows) {
            const begun = new Promise((resolve) =>
                session.once('Browser.downloadWillBegin', resolve));
            const done = new Promise((resolve) => {
                const listener = (event) => {
                    if (event.state !== 'inProgress') {
                        session.off('Browser.downloadProgress', listener);
                        resolve(event.state);
                    }
                };
                session.on('Browser.downloadProgress', listener);
            });
            await page.click(`#${row.button}`);
            assert.equal((await begun).suggestedFilename, row.file);
            assert.equal(await done, 'completed', row.file);
            const native = spawnSync(required('KESTRIX_CHECK'),
                ['trace', addingFile, '--format', row.format]);
            assert.equal(native.status, 0);
            assert.deepEqual(readFileSync(path.join(folder, row.file)), native.stdout, row.file);
        }
    } finally {
        await page.close();
        rmSync(folder, {recursive: true, force: true});
    }
});

test('the View menu closes on Escape, back on its title, and once the focus leaves it',
    async () => {
        const {page} = await openPage(browser);
        const state = () => page.evaluate(() => ({
            open: !document.getElementById('View1-items').hidden,
            expanded: document.querySelector('#View1 > button').getAttribute('aria-expanded'),
            focus: document.activeElement.id || document.activeElement.textContent}));
        await page.click('#View1 > button');
        assert.deepEqual(await state(), {open: true, expanded: 'true', focus: 'Trace1'});
        await page.keyboard.press('Escape');
        assert.deepEqual(await state(), {open: false, expanded: 'false', focus: 'View'});
        await page.keyboard.press('Enter');
        assert.deepEqual(await state(), {open: true, expanded: 'true', focus: 'Trace1'});
        await page.click('#m3');
        assert.deepEqual(await state(), {open: false, expanded: 'false', focus: 'm3'});
        assert.equal(await page.$eval('#trace', (e) => e.hidden), true);
        await page.close();
    });
