// The cells' limit of eight characters by typing and pasting, also over a longer text that a
// program file brought; Ctrl+Z and the browser's redo of a paste or a typing past the limit;
// Edit's Copy and Paste and the browser's own Ctrl+C and Ctrl+V in a cell; File > Open Example
// with each bundled example.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, readdirSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';

import {fields, launch, openMessage, openPage, typeProgram} from './browser.mjs';

const source = fileURLToPath(new URL('../../../', import.meta.url));
const examplesFolder = path.join(source, 'examples');
const euro = '\u20ac';

let browser;
let cdp;
before(async () => {
    browser = await launch();
    cdp = await browser.target().createCDPSession();
});
after(() => browser.close());

// A page whose first cell shows `text`, opened from a program file as a learner opens one, with
// the clipboard open to the page.
async function pageWithCell(text) {
    const opened = await openPage(browser);
    const {page} = opened;
    await cdp.send('Browser.grantPermissions', {browserContextId: page.browserContext().id,
        permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite']});
    const header = readFileSync(path.join(examplesFolder, 'ADD.KXP'), 'latin1').split('\r\n')
        .slice(0, 2);
    const file = path.join(mkdtempSync(path.join(tmpdir(), 'kestrix-cell-')), 'CELL.KXP');
    writeFileSync(file, Buffer.from([...header, text, ...Array(7).fill('00000000')].join('\r\n'),
        'latin1'));
    const [chooser] = await Promise.all([page.waitForFileChooser(),
        page.click('#File1').then(() => page.click('#Open1'))]);
    await chooser.accept([file]);
    await page.waitForFunction((shown) => document.querySelector('#m0').value === shown, {},
        text);
    return opened;
}

// Click into the first cell and select `length` characters from `start` by the keys.
async function select(page, start, length) {
    await page.click('#m0');
    await page.keyboard.press('Home');
    for (let i = 0; i < start; ++i) {
        await page.keyboard.press('ArrowRight');
    }
    await page.keyboard.down('Shift');
    for (let i = 0; i < length; ++i) {
        await page.keyboard.press('ArrowRight');
    }
    await page.keyboard.up('Shift');
}

async function shortcut(page, key) {
    await page.keyboard.down('Control');
    await page.keyboard.press(key);
    await page.keyboard.up('Control');
}

async function edit(page, id) {
    await page.click('#Edit1');
    await page.click(`#${id}`);
}

const cell = (page) => page.$eval('#m0', (e) => e.value);
const setClipboard = (page, text) =>
    page.evaluate((t) => navigator.clipboard.writeText(t), text);
const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());

const typing = [
    {name: 'nine characters into an empty cell take eight', text: '', start: 0, length: 0,
        typed: '101010101', expected: '10101010'},
    {name: 'a full cell without a selection takes nothing', text: '01100101', start: 8,
        length: 0, typed: '1', expected: '01100101'},
    {name: 'a typed character replaces the selection', text: '01100101', start: 2, length: 3,
        typed: '1', expected: '011101'},
    {name: 'a longer text with three selected only loses them', text: '0101010101010', start: 2,
        length: 3, typed: '1', expected: '0110101010'},
    {name: 'a longer text cut to seven by the selection takes one', text: '0101010101010',
        start: 0, length: 6, typed: '11', expected: '10101010'},
];

for (const row of typing) {
    test(`typing: ${row.name}`, async () => {
        const {page, errors} = await pageWithCell(row.text);
        await select(page, row.start, row.length);
        await page.keyboard.type(row.typed);
        assert.equal(await cell(page), row.expected);
        assert.deepEqual(errors, []);
        await page.close();
    });
}

const pasting = [
    {name: 'the whole text selected is replaced', text: '01100101', start: 0, length: 8,
        clipboard: '11110000', expected: '11110000'},
    {name: 'a full cell without a selection takes nothing', text: '01100101', start: 8,
        length: 0, clipboard: '11110000', expected: '01100101'},
    {name: 'inserted at the caret as far as it fits', text: '000', start: 1, length: 0,
        clipboard: '1111111', expected: '01111100'},
    {name: 'a selection in the middle is replaced and cut', text: '00000000', start: 2,
        length: 3, clipboard: '1111', expected: '00111000'},
    {name: 'the first line only', text: '', start: 0, length: 0, clipboard: '101\r\n111',
        expected: '101'},
    {name: 'a longer text wholly selected takes eight of sixteen', text: '0101010101010',
        start: 0, length: 13, clipboard: '1111000011110000', expected: '11110000'},
    {name: 'into a longer text: the selection goes, nothing past eight', text: '0101010101010',
        start: 2, length: 3, clipboard: '111', expected: '0110101010'},
    {name: 'a euro sign is left out', text: '', start: 0, length: 0, clipboard: `1${euro}01`,
        expected: '101'},
    {name: 'euro signs alone keep the selection', text: '0101', start: 0, length: 4,
        clipboard: euro + euro, expected: '0101'},
    {name: 'a Latin-1 letter is pasted', text: '', start: 0, length: 0, clipboard: '1\u00e90',
        expected: '1\u00e90'},
];

const ways = [
    {name: 'Ctrl+V', paste: (page) => shortcut(page, 'KeyV')},
    {name: 'Edit > Paste', paste: (page) => edit(page, 'Paste1')},
];

for (const way of ways) {
    for (const row of pasting) {
        test(`pasting by ${way.name}: ${row.name}`, async () => {
            const {page, errors} = await pageWithCell(row.text);
            await setClipboard(page, row.clipboard);
            await select(page, row.start, row.length);
            await way.paste(page);
            await page.waitForFunction(() => document.activeElement.id === 'm0');
            assert.equal(await cell(page), row.expected);
            assert.deepEqual(errors, []);
            await page.close();
        });
    }
}

// Ctrl+Z takes back a paste or a typing past the limit, and the browser's redo (Ctrl+Shift+Z,
// Ctrl+Y) brings it again, each within the cell's rules.
const undoing = [
    {name: 'a Ctrl+V over a selection', text: '00000000', start: 2, length: 3, clipboard: '1111',
        edit: (page) => shortcut(page, 'KeyV'), edited: '00111000'},
    {name: 'an Edit > Paste cut to fit', text: '000', start: 1, length: 0, clipboard: '1111111',
        edit: (page) => edit(page, 'Paste1'), edited: '01111100'},
    {name: 'a paste into a longer text that only takes the selection away',
        text: '0101010101010', start: 2, length: 3, clipboard: '111',
        edit: (page) => shortcut(page, 'KeyV'), edited: '0110101010'},
    {name: 'typing into a longer text that only takes the selection away',
        text: '0101010101010', start: 2, length: 3, clipboard: '',
        edit: (page) => page.keyboard.type('1'), edited: '0110101010'},
    {name: 'typing over a selection of a longer text', text: '0101010101010', start: 0,
        length: 6, clipboard: '', edit: (page) => page.keyboard.type('11'), edited: '10101010'},
];
const redos = [
    {name: 'Ctrl+Shift+Z', redo: async (page) => {
        await page.keyboard.down('Shift');
        await shortcut(page, 'KeyZ');
        await page.keyboard.up('Shift');
    }},
    {name: 'Ctrl+Y', redo: (page) => shortcut(page, 'KeyY')},
];

for (const row of undoing) {
    for (const way of redos) {
        test(`Ctrl+Z takes back ${row.name}, ${way.name} brings it again`, async () => {
            const {page, errors} = await pageWithCell(row.text);
            const tip = () => page.$eval('#m0',
                (e) => [e.title, e.getAttribute('aria-description')]);
            const tipBefore = await tip();
            await setClipboard(page, row.clipboard);
            await select(page, row.start, row.length);
            await row.edit(page);
            await page.waitForFunction(() => document.activeElement.id === 'm0');
            assert.equal(await cell(page), row.edited);
            const tipEdited = await tip();
            await shortcut(page, 'KeyZ');
            assert.equal(await cell(page), row.text);
            assert.deepEqual(await tip(), tipBefore);
            await way.redo(page);
            assert.equal(await cell(page), row.edited);
            assert.deepEqual(await tip(), tipEdited);
            // Typing on keeps the limit of eight.
            await page.keyboard.press('End');
            await page.keyboard.type('0000000000');
            assert.equal(await cell(page), row.edited);
            assert.deepEqual(errors, []);
            await page.close();
        });
    }
}

const copying = [
    {name: 'Ctrl+C and Ctrl+V', copy: (page) => shortcut(page, 'KeyC'),
        paste: (page) => shortcut(page, 'KeyV')},
    {name: 'Edit > Copy and Edit > Paste', copy: (page) => edit(page, 'Copy1'),
        paste: (page) => edit(page, 'Paste1')},
];

for (const row of copying) {
    test(`${row.name} copy the selection of one cell into another`, async () => {
        const {page, errors} = await pageWithCell('01100101');
        await setClipboard(page, '');
        await select(page, 2, 4);
        await row.copy(page);
        await page.waitForFunction(() => document.activeElement.id === 'm0');
        assert.equal(await clipboard(page), '1001');
        await page.click('#m1');
        await page.keyboard.press('End');
        await page.keyboard.down('Shift');
        for (let i = 0; i < 6; ++i) {
            await page.keyboard.press('ArrowLeft');
        }
        await page.keyboard.up('Shift');
        await row.paste(page);
        await page.waitForFunction(() => document.activeElement.id === 'm1');
        assert.equal(await page.$eval('#m1', (e) => e.value), '001001');
        assert.equal(await cell(page), '01100101');
        assert.deepEqual(errors, []);
        await page.close();
    });
}

test('the Edit menu has the desktop\'s items', async () => {
    const {page} = await openPage(browser);
    await page.click('#Edit1');
    assert.deepEqual(await page.$$eval('#Edit1 + [role="menu"] > *',
        (list) => list.map((e) => [e.id, e.textContent, e.getAttribute('role')])),
    [['Copy1', 'Copy', 'menuitem'], ['Paste1', 'Paste', 'menuitem']]);
    assert.deepEqual(await page.$$eval('#menubar > .menu > button', (list) =>
        list.map((e) => e.id || e.parentElement.id)), ['File1', 'Edit1', 'View1', 'Help1']);
    await page.close();
});

// Each bundled example with its task file's title and its program file's cells.
const examples = readdirSync(examplesFolder).filter((file) => file.endsWith('.KXP')).sort()
    .map((file) => {
        const name = file.slice(0, -4);
        const task = readFileSync(path.join(examplesFolder, `${name}.toml`), 'utf8');
        return {name, title: /^title = "(.*)"$/mu.exec(task)[1],
            cells: readFileSync(path.join(examplesFolder, file), 'latin1').split('\r\n').slice(2)};
    });

test('File > Open Example lists the bundled examples by title', async () => {
    const {page} = await openPage(browser);
    await page.click('#File1');
    await page.click('#OpenExample1');
    const listed = await page.$$eval('#OpenExample1-items > button',
        (list) => list.map((e) => [e.id, e.textContent]));
    const expected = examples.map((e) => [`Example_${e.name}`, e.title])
        .sort((a, b) => (a[1].toLowerCase() < b[1].toLowerCase() ? -1 : 1));
    assert.deepEqual(listed, expected);
    await page.close();
});

for (const example of examples) {
    test(`File > Open Example loads ${example.name} after the save question, untitled`,
        async () => {
            const {page, errors} = await openPage(browser);
            await typeProgram(page, Array(8).fill('1'));
            await page.click('#File1');
            await page.click('#OpenExample1');
            await page.click(`#Example_${example.name}`);
            await page.waitForSelector('dialog[open]');
            assert.equal((await openMessage(page)).text, 'Save changes to your program?');
            await page.keyboard.press('Escape');
            await page.waitForFunction((first) => document.querySelector('#m0').value === first,
                {}, example.cells[0]);
            const shown = await fields(page);
            assert.deepEqual([...Array(8).keys()].map((i) => shown[`m${i}`]), example.cells);
            assert.equal(await page.title(), 'Kestrix : CPU');
            // Opened, not changed: New asks nothing.
            await page.click('#File1');
            await page.click('#New1');
            assert.equal(await openMessage(page), null);
            assert.deepEqual(errors, []);
            await page.close();
        });
}

test('Open Example is reached by keys, and out of use during a Step run', async () => {
    const {page} = await openPage(browser);
    await page.focus('#File1');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'OpenExample1');
    await page.keyboard.press('ArrowRight');
    const first = await page.$eval('#OpenExample1-items > button', (e) => e.id);
    assert.equal(await page.evaluate(() => document.activeElement.id), first);
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'Example_MULTIPLY');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'OpenExample1');
    // "Add two numbers" is third by title.
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    const add = examples.find((e) => e.name === 'ADD').cells;
    await page.waitForFunction((first) => document.querySelector('#m0').value === first, {},
        add[0]);
    await page.click('#stepbtn');
    await page.waitForSelector('dialog[open]');
    assert.equal(await page.$eval('#OpenExample1', (e) => e.disabled), true);
    await page.close();
});

// The menu bar only borrows the focus: the cell is checked once the focus goes on elsewhere, and
// coming back to the same cell is no change, as on the desktop.
const menuExits = [
    {name: 'is checked once another cell is clicked', leave: (page) => page.click('#m1'),
        expected: '10100000'},
    {name: 'is not checked when the focus comes back to it', leave: async (page) => {
        await page.keyboard.press('Escape');
        await page.click('#m0');
    }, expected: '101'},
];

for (const row of menuExits) {
    test(`a cell left for the Edit menu ${row.name}`, async () => {
        const {page} = await openPage(browser);
        await typeProgram(page, ['101']);
        await page.click('#Edit1');
        assert.equal(await cell(page), '101');
        await row.leave(page);
        assert.equal(await cell(page), row.expected);
        await page.close();
    });
}
