// Run and Step in the page as a learner uses them: a program typed into the cells, a click,
// the register fields read; each step message answered.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {fields, launch, openMessage, openPage, typeProgram} from './browser.mjs';

let browser;
before(async () => {
    browser = await launch();
});
after(() => browser.close());

const adding = ['00000110', '00010111', '00100101', '11110000', '00000000', '00000000',
    '00000011', '00000100'];

const runs = [
    {name: 'the adding program', cells: adding,
        fields: {accu1: '00000111', accu2: '00000100', pc: '00000100', cir: '11110000',
            m5: '00000111'}},
    {name: 'the countdown', cells: ['00000101', '00110110', '00100101', '10110000', '11110000',
        '00000010', '00000001', '00000000'],
    fields: {accu1: '00000000', pc: '00000101', mar: '00000100', m5: '00000000'}},
    {name: 'a division by zero', cells: ['00000110', '01010111', '11110000', '00000000',
        '00000000', '00000000', '00001000', '00000000'],
    fields: {accu1: '00001000', pc: '00000001', mar: '00000111'},
    message: {title: 'Kestrix : CPU', text: 'Division by zero.', buttons: ['OK'], modal: true}},
];

for (const row of runs) {
    test(`Run: ${row.name}`, async () => {
        const {page, errors} = await openPage(browser);
        await typeProgram(page, row.cells);
        await page.click('#runbtn');
        if (row.message) {
            await page.waitForSelector('dialog[open]');
            assert.deepEqual(await openMessage(page), row.message);
            await page.keyboard.press('Enter');
        }
        await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
        const shown = await fields(page);
        for (const [id, text] of Object.entries(row.fields)) {
            assert.equal(shown[id], text, id);
        }
        assert.equal(await openMessage(page), null);
        assert.deepEqual(errors, []);
        await page.close();
    });
}

test('Step: the adding program waits at each message with the fields as the step left them',
    async () => {
        const {page} = await openPage(browser);
        await typeProgram(page, adding);
        await page.click('#stepbtn');
        const steps = [
            {text: 'Step 0: 0000.0110', pc: '00000000'},
            {text: 'Step 1: 0001.0111', pc: '00000001'},
            {text: 'Step 2: 0010.0101', pc: '00000010'},
            {text: 'Step 3: 1111.0000', pc: '00000011'},
        ];
        for (const step of steps) {
            await page.waitForSelector('dialog[open]');
            assert.deepEqual(await openMessage(page),
                {title: 'Kestrix : CPU', text: step.text, buttons: ['OK'], modal: true});
            const shown = await fields(page);
            assert.equal(shown.pc, step.pc);
            assert.equal(await page.$eval('#runbtn', (b) => b.disabled), true);
            await page.keyboard.press('Enter');
            await page.waitForFunction((text) =>
                document.querySelector('dialog p').textContent !== text ||
                !document.querySelector('dialog[open]'), {}, step.text);
        }
        await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
        const shown = await fields(page);
        assert.equal(shown.accu1, '00000111');
        assert.equal(shown.m5, '00000111');
        assert.equal(await openMessage(page), null);
        await page.close();
    });

test('a cell shows what is typed as text, and the cell check when it loses the focus', async () => {
    const {page} = await openPage(browser);
    await typeProgram(page, ['<b>x</b>']);
    assert.equal(await page.$eval('#m0', (e) => e.value), '<b>x</b>');
    assert.equal(await page.$$eval('#window b', (list) => list.length), 0);
    await page.keyboard.press('Tab');
    await page.keyboard.type('101');
    assert.equal(await page.$eval('#m1', (e) => e.value), '101');
    await page.keyboard.press('Tab');
    const shown = await fields(page);
    assert.equal(shown.m0, '00000000');
    assert.equal(shown.m1, '10100000');
    await page.close();
});

test('a cell refuses a character that a program file cannot hold', async () => {
    const {page, errors} = await openPage(browser);
    await typeProgram(page, ['1\u20ac0\u00fc']);
    assert.equal(await page.$eval('#m0', (e) => e.value), '10\u00fc');
    await page.keyboard.press('Tab');
    assert.equal(await page.$eval('#m0', (e) => e.value), '00000000');
    assert.deepEqual(errors, []);
    await page.close();
});
