// The crash routine as a learner meets it: a program that loads from a cell that does not
// exist, run or stepped; the boxes red under the Error message, the program saved as a
// download and in the page's storage, and the page starting again on a new program after OK.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {fields, launch, openMessage, openPage, typeProgram, watchDownloads} from './browser.mjs';

const crashing = ['00001000']; // LOAD 8: no such cell
const empty = Array(8).fill('00000000');

let browser;
let cdp;
// The program file of the crashing cells, as Save As writes it.
let crashingFile;
before(async () => {
    browser = await launch();
    cdp = await browser.target().createCDPSession();
    const {page} = await openPage(browser);
    const saved = await watchDownloads(cdp, page);
    await typeProgram(page, crashing);
    await command(page, 'SaveAs1');
    crashingFile = (await saved.next()).bytes;
    await page.close();
});
after(() => browser.close());

async function command(page, id) {
    await page.click('#File1');
    await page.click(`#${id}`);
}

// The boxes' fills and the bars' fills, each list in the diagram's order.
function fills(page) {
    return page.$$eval('#window svg rect', (rects) => ({
        boxes: rects.filter((r) => r.hasAttribute('stroke')).map((r) => r.getAttribute('fill')),
        bars: rects.filter((r) => !r.hasAttribute('stroke')).map((r) => r.getAttribute('fill')),
    }));
}

const crashes = [
    {name: 'Run of an unsaved program', button: '#runbtn', steps: 0, filed: false,
        where: 'the page\'s storage and your downloads as cpu1.kxp', download: 'cpu1.kxp'},
    {name: 'Step of an unsaved program', button: '#stepbtn', steps: 1, filed: false,
        where: 'the page\'s storage and your downloads as cpu1.kxp', download: 'cpu1.kxp'},
    {name: 'Run of a program with a file, saved through Save', button: '#runbtn', steps: 0,
        filed: true, where: 'the page\'s storage and your downloads as NEW.KXP',
        download: 'NEW.KXP'},
];

for (const row of crashes) {
    test(`the crash routine: ${row.name}`, async () => {
        const {page, errors} = await openPage(browser);
        const saved = await watchDownloads(cdp, page);
        const before = await fills(page);
        await typeProgram(page, crashing);
        if (row.filed) {
            await command(page, 'SaveAs1');
            assert.equal((await saved.next()).name, 'NEW.KXP');
        }
        await page.click(row.button);
        for (let i = 0; i < row.steps; ++i) {
            await page.waitForSelector('dialog[open]');
            assert.equal((await openMessage(page)).title, 'Kestrix : CPU');
            await page.keyboard.press('Enter');
            await page.waitForFunction(() => !document.querySelector('dialog[open]') ||
                document.querySelector('dialog[open] h2').textContent === 'Error');
        }
        await page.waitForSelector('dialog[open]');
        assert.deepEqual(await openMessage(page), {title: 'Error',
            text: 'Your CPU has crashed, returning error message: "Memory address out of ' +
                `range!" Your program was saved to ${row.where}.`,
            buttons: ['OK'], modal: true});
        // Behind the message: the state at the crash, only the boxes red.
        assert.equal((await fields(page)).mar, '00001000');
        const behind = await fills(page);
        assert.ok(behind.boxes.length > 0);
        assert.deepEqual(behind.boxes, behind.boxes.map(() => 'rgb(255, 0, 0)'));
        assert.deepEqual(behind.bars, before.bars);
        const download = await saved.next();
        assert.equal(download.name, row.download);
        assert.deepEqual(download.bytes, crashingFile);
        const kept = await page.evaluate(() =>
            JSON.parse(localStorage.getItem('kestrix-cpu.crashed')));
        assert.equal(kept.name, row.download);
        assert.deepEqual(Buffer.from(kept.program, 'base64'), crashingFile);

        // OK closes the program: the page starts again on a new one, nothing left to ask.
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
        assert.equal(await openMessage(page), null);
        const shown = await fields(page);
        assert.deepEqual([...Array(8).keys()].map((i) => shown[`m${i}`]), empty);
        assert.deepEqual(await fills(page), before);
        await command(page, 'New1');
        assert.equal(await openMessage(page), null);
        // The crashed program stays kept, and a reload brings no unsaved program back.
        await page.reload();
        await page.waitForSelector('body[data-ready="true"]');
        assert.equal(await page.evaluate(() =>
            JSON.parse(localStorage.getItem('kestrix-cpu.crashed')).name), row.download);
        assert.equal((await fields(page)).m0, '00000000');
        assert.deepEqual(errors, []);
        await page.close();
    });
}

// The crashed program kept in the page's storage comes back through the File menu, also after
// the page has been closed and opened again, with the save question first when the program in
// the cells is unsaved.
test('File > Open Crashed Program brings back the crashed program under its crash file name',
    async () => {
        const {page, errors} = await openPage(browser);
        const saved = await watchDownloads(cdp, page);
        const crashedItem = () => page.$eval('#OpenCrashed1', (e) => e.disabled);
        assert.equal(await crashedItem(), true); // nothing crashed yet
        await typeProgram(page, crashing);
        await page.click('#runbtn');
        await page.waitForSelector('dialog[open]');
        await page.keyboard.press('Enter');
        // The page starts again on a new program once the message is gone.
        await page.waitForFunction(() => document.querySelector('#m0').value === '00000000');
        assert.equal((await saved.next()).name, 'cpu1.kxp');
        assert.equal(await crashedItem(), false);

        await page.reload();
        await page.waitForSelector('body[data-ready="true"]');
        assert.equal(await crashedItem(), false);
        await typeProgram(page, ['00000001']);
        await command(page, 'OpenCrashed1');
        await page.waitForSelector('dialog[open]');
        assert.deepEqual(await openMessage(page), {title: 'Confirm',
            text: 'Save changes to your program?', buttons: ['Yes', 'No'], modal: true});
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => document.querySelector('#m0').value === '00001000');
        const shown = await fields(page);
        assert.deepEqual([...Array(8).keys()].map((i) => shown[`m${i}`]),
            [...crashing, ...empty.slice(1)]);
        // Opened, not changed: New asks nothing; Save writes it under the crash file's name.
        await command(page, 'Save1');
        const download = await saved.next();
        assert.equal(download.name, 'cpu1.kxp');
        assert.deepEqual(download.bytes, crashingFile);
        await command(page, 'New1');
        assert.equal(await openMessage(page), null);
        assert.deepEqual(errors, []);
        await page.close();
    });
