// The File menu as a learner uses it: the menu opened by click or keys, a program file picked in
// the file chooser, saves caught as downloads and their bytes compared with a program file's,
// the save question answered by Enter and Escape, and the unsaved program back after a reload.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';

import {fields, launch, openMessage, openPage, typeProgram, watchDownloads} from './browser.mjs';

const source = fileURLToPath(new URL('../../../', import.meta.url));
const addFile = path.join(source, 'examples/ADD.KXP');
// The same cells under version 2 of the format.
const otherVersionFile = path.join(source, 'tests/check/batch/programs/old.KXP');
const add = ['00000110', '00010111', '00100101', '11110000', '00000000', '00000000',
    '00000011', '00000100'];
const empty = Array(8).fill('00000000');

const question = {title: 'Confirm', text: 'Save changes to your program?', buttons: ['Yes', 'No'],
    modal: true};
const refusal = {title: 'Kestrix : CPU', text: 'This program was made with a different ' +
    'version of Kestrix : CPU. It cannot be loaded.', buttons: ['OK'], modal: true};

let browser;
let cdp;
before(async () => {
    browser = await launch();
    cdp = await browser.target().createCDPSession();
});
after(() => browser.close());

const downloads = (page) => watchDownloads(cdp, page);

async function cells(page) {
    const shown = await fields(page);
    return [...Array(8).keys()].map((i) => shown[`m${i}`]);
}

async function command(page, id) {
    await page.click('#File1');
    await page.click(`#${id}`);
}

async function openFile(page, file) {
    const [chooser] = await Promise.all([page.waitForFileChooser(), command(page, 'Open1')]);
    await chooser.accept([file]);
}

async function answer(page, key) {
    await page.waitForSelector('dialog[open]');
    assert.deepEqual(await openMessage(page), question);
    await page.keyboard.press(key);
}

test('the File menu has the desktop\'s items, reached by click and by keys', async () => {
    const {page, errors} = await openPage(browser);
    assert.equal(await page.$eval('#File1', (e) => e.textContent), 'File');
    await page.click('#File1');
    // The examples' submenu is tested with the cells' rules.
    const items = await page.$$eval('#File1 + [role="menu"] > :not([role="menu"])',
        (list) => list.map((e) => [e.id, e.textContent, e.getAttribute('role')]));
    assert.deepEqual(items, [
        ['New1', 'New Program', 'menuitem'], ['N3', '', 'separator'],
        ['Open1', 'Open Program...', 'menuitem'], ['OpenExample1', 'Open Example', 'menuitem'],
        ['OpenCrashed1', 'Open Crashed Program', 'menuitem'], ['N2', '', 'separator'],
        ['Save1', 'Save Program', 'menuitem'], ['SaveAs1', 'Save Program As ...', 'menuitem'],
    ]);
    await page.keyboard.press('Escape');
    assert.equal(await page.$eval('#File1 + [role="menu"]', (e) => e.hidden), true);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'Open1');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'SaveAs1');
    assert.equal(await page.title(), 'Kestrix : CPU');
    assert.deepEqual(errors, []);
    await page.close();
});

// A program file whose last cell holds a Latin-1 byte and markup, shown as text.
function markupFile() {
    const file = path.join(mkdtempSync(path.join(tmpdir(), 'kestrix-markup-')), 'MARKUP.KXP');
    writeFileSync(file, Buffer.concat([readFileSync(addFile).subarray(0, -8),
        Buffer.from('<b>\xfc</b>', 'latin1')]));
    return file;
}

const opened = [
    {name: 'ADD.KXP', file: () => addFile, cells: add},
    {name: 'MARKUP.KXP', file: markupFile, cells: [...add.slice(0, 7), '<b>\u00fc</b>']},
];

for (const row of opened) {
    test(`Open reads ${row.name}, and Save downloads it under its name with the same bytes`,
        async () => {
            const {page, errors} = await openPage(browser);
            const saved = await downloads(page);
            const file = row.file();
            await openFile(page, file);
            await page.waitForFunction(() => document.querySelector('#m0').value === '00000110');
            assert.deepEqual(await cells(page), row.cells);
            assert.equal(await page.$$eval('#window b', (list) => list.length), 0);
            await command(page, 'Save1');
            const download = await saved.next();
            assert.equal(download.name, row.name);
            assert.deepEqual(download.bytes, readFileSync(file));
            // Nothing changed since: New asks nothing.
            await command(page, 'New1');
            assert.deepEqual(await cells(page), empty);
            assert.equal(await openMessage(page), null);
            assert.deepEqual(errors, []);
            await page.close();
        });
}

test('Save As of a typed program downloads NEW.KXP with a program file\'s bytes', async () => {
    const {page} = await openPage(browser);
    const saved = await downloads(page);
    await typeProgram(page, add);
    await command(page, 'SaveAs1');
    const file = await saved.next();
    assert.equal(file.name, 'NEW.KXP');
    assert.deepEqual(file.bytes, readFileSync(addFile));
    assert.equal(await page.title(), 'Kestrix : CPU');
    await page.close();
});

test('the page\'s title carries the changed mark until the program is saved or given up',
    async () => {
        const {page, errors} = await openPage(browser);
        const saved = await downloads(page);
        const unchanged = 'Kestrix : CPU';
        const changed = '* Kestrix : CPU';
        assert.equal(await page.title(), unchanged);
        // Typed but not yet checked: not yet a change.
        await page.click('#m0', {clickCount: 3});
        await page.keyboard.type('1');
        assert.equal(await page.title(), unchanged);
        await page.keyboard.press('Tab');
        assert.equal(await page.title(), changed);
        await command(page, 'SaveAs1');
        await saved.next();
        assert.equal(await page.title(), unchanged);
        await typeProgram(page, ['11110000']);
        await page.keyboard.press('Tab');
        assert.equal(await page.title(), changed);
        page.on('dialog', (dialog) => void dialog.accept());
        await page.reload();
        await page.waitForSelector('body[data-ready="true"]');
        assert.equal(await page.title(), changed, 'the restored program is still unsaved');
        await command(page, 'New1');
        await answer(page, 'Escape');
        await page.waitForFunction(() => document.querySelector('#m0').value === '00000000');
        assert.equal(await page.title(), unchanged);
        assert.deepEqual(errors, []);
        await page.close();
    });

const answers = [
    {name: 'Yes by Enter saves before the cells are cleared', key: 'Enter', saves: true},
    {name: 'No by Escape clears the cells unsaved', key: 'Escape', saves: false},
];

for (const row of answers) {
    test(`New with changes asks to save: ${row.name}`, async () => {
        const {page} = await openPage(browser);
        const saved = await downloads(page);
        await typeProgram(page, add);
        await command(page, 'New1');
        await answer(page, row.key);
        await page.waitForFunction(() => document.querySelector('#m0').value === '00000000');
        assert.deepEqual(await cells(page), empty);
        assert.equal(await openMessage(page), null);
        // The next download is the first when the answer saved nothing.
        await command(page, 'SaveAs1');
        if (row.saves) {
            assert.deepEqual((await saved.next()).bytes, readFileSync(addFile));
        }
        const last = await saved.next();
        assert.equal(last.index, row.saves ? 1 : 0);
        assert.equal(last.name, 'NEW.KXP');
        await page.close();
    });
}

test('Open with changes asks first, then opens the file chooser', async () => {
    const {page} = await openPage(browser);
    await typeProgram(page, empty.map(() => '1'));
    const choosing = page.waitForFileChooser();
    await command(page, 'Open1');
    await answer(page, 'Escape');
    await (await choosing).accept([addFile]);
    await page.waitForFunction(() => document.querySelector('#m0').value === '00000110');
    assert.deepEqual(await cells(page), add);
    await page.close();
});

// A refused file changes no cell, so the program, still unsaved, is asked about again before
// the cells are cleared, as on the desktop.
const refusals = [
    {name: 'after a file', prepare: (page) => openFile(page, addFile), before: [], after: []},
    {name: 'over an unsaved program answered No twice', prepare: (page) => typeProgram(page, add),
        before: ['Escape'], after: ['Escape']},
];

for (const row of refusals) {
    test(`a file of another version is refused with the desktop's text ${row.name}, and the ` +
        'program is new', async () => {
        const {page} = await openPage(browser);
        const saved = await downloads(page);
        await row.prepare(page);
        await page.waitForFunction(() => document.querySelector('#m0').value === '00000110');
        const choosing = page.waitForFileChooser();
        await command(page, 'Open1');
        for (const key of row.before) {
            await answer(page, key);
        }
        await (await choosing).accept([otherVersionFile]);
        await page.waitForSelector('dialog[open]');
        assert.deepEqual(await openMessage(page), refusal);
        await page.keyboard.press('Enter');
        for (const key of row.after) {
            await page.waitForFunction(() => document.querySelector('dialog[open] h2')
                ?.textContent === 'Confirm');
            await answer(page, key);
        }
        await page.waitForFunction(() => document.querySelector('#m0').value === '00000000');
        assert.deepEqual(await cells(page), empty);
        assert.equal(await openMessage(page), null);
        await command(page, 'Save1');
        const file = await saved.next();
        assert.equal(file.name, 'NEW.KXP');
        assert.equal(file.index, 0);
        await page.close();
    });
}

test('a file larger than the reader holds is refused and the cells stay', async () => {
    const {page} = await openPage(browser);
    const large = path.join(mkdtempSync(path.join(tmpdir(), 'kestrix-large-')), 'LARGE.KXP');
    writeFileSync(large, Buffer.alloc(1024 * 1024 + 1, '0'));
    await typeProgram(page, add);
    await page.keyboard.press('Tab');
    const choosing = page.waitForFileChooser();
    await command(page, 'Open1');
    await answer(page, 'Escape');
    await (await choosing).accept([large]);
    await page.waitForSelector('dialog[open]');
    assert.deepEqual(await openMessage(page), {title: 'Kestrix : CPU',
        text: 'Text exceeds memo capacity.', buttons: ['OK'], modal: true});
    await page.keyboard.press('Enter');
    assert.deepEqual(await cells(page), add);
    await page.close();
});

test('New and Open are out of use during a Step run', async () => {
    const {page} = await openPage(browser);
    await typeProgram(page, add);
    await page.click('#stepbtn');
    await page.waitForSelector('dialog[open]');
    assert.deepEqual(await page.$$eval('#New1, #Open1, #Save1, #SaveAs1',
        (list) => list.map((e) => e.disabled)), [true, true, false, false]);
    for (let step = 0; step < 4; ++step) {
        await page.waitForSelector('dialog[open]');
        const text = await page.$eval('dialog[open] p', (p) => p.textContent);
        await page.keyboard.press('Enter');
        await page.waitForFunction((shown) => !document.querySelector('dialog[open]') ||
            document.querySelector('dialog[open] p').textContent !== shown, {}, text);
    }
    await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
    assert.deepEqual(await page.$$eval('#New1, #Open1', (list) => list.map((e) => e.disabled)),
        [false, false]);
    await page.close();
});

test('a reload asks before it goes, and the unsaved program comes back as it was typed',
    async () => {
        const {page, errors} = await openPage(browser);
        // The reload's question takes the focus from the last cell, which the cell check then
        // sees as the desktop's does.
        const typed = [...add.slice(0, 7), '101'];
        await typeProgram(page, typed);
        typed[7] = '10100000';
        const asked = [];
        page.on('dialog', (dialog) => {
            asked.push(dialog.type());
            void dialog.accept();
        });
        await page.reload();
        await page.waitForSelector('body[data-ready="true"]');
        assert.deepEqual(asked, ['beforeunload']);
        assert.deepEqual(await cells(page), typed);
        // Still unsaved: New asks, and No leaves nothing to restore.
        await command(page, 'New1');
        await answer(page, 'Escape');
        await page.waitForFunction(() => document.querySelector('#m0').value === '00000000');
        await page.reload();
        await page.waitForSelector('body[data-ready="true"]');
        assert.deepEqual(await cells(page), empty);
        assert.deepEqual(asked, ['beforeunload']);
        assert.deepEqual(errors, []);
        await page.close();
    });
