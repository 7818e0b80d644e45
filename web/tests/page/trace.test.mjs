// The Trace panel as the desktop's Trace window behaves: a Step run's rows come as each
// instruction ends, before the next message; every text changed against the row before is
// marked, in the colour for the table's base under either colour scheme; Decimal shows each
// word with its value; each register's cell reads as its tooltip does; the newest 100 runs are
// kept; Ctrl+C copies the selected rows. The rows are kestrix-check trace's of the same program
// file, the wording the core's.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {bytes, latin1, loadCore, Machine} from '../../core.mjs';
import {launch, openMessage, openPage, watchDownloads} from './browser.mjs';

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
const source = required('KESTRIX_SOURCE');
const noCheck = !process.env.KESTRIX_CHECK && 'no native kestrix-check named at configure time';

let browser;
let cdp;
before(async () => {
    browser = await launch();
    cdp = await browser.target().createCDPSession();
});
after(async () => {
    await browser.close();
    machine.delete();
});

const header = readFileSync(path.join(source, 'examples/ADD.KXP'), 'latin1').split('\r\n')
    .slice(0, 2);
const example = (name) =>
    readFileSync(path.join(source, `examples/${name}.KXP`), 'latin1').split('\r\n').slice(2);

// The programs, each a file as a learner opens it.
const programs = [
    {name: 'the adding program', cells: example('ADD')},
    {name: 'the countdown', cells: example('COUNTDOWN')},
    {name: 'a division by zero', cells: ['00000110', '01010111', '11110000', '00000000',
        '00000000', '00000000', '00001000', '00000000']},
    {name: 'texts that are no words', cells: ['00000111', '00100110', '11110000', '', '', '',
        '0000', 'ab1<i>']},
];

function programFile(cells) {
    const file = path.join(mkdtempSync(path.join(tmpdir(), 'kestrix-trace-')), 'TRACE.KXP');
    writeFileSync(file, Buffer.from([...header, ...cells].join('\r\n'), 'latin1'));
    return file;
}

// kestrix-check trace's run of the program file, from its JSON.
function checkedRun(file) {
    const native = spawnSync(required('KESTRIX_CHECK'), ['trace', file, '--format', 'json']);
    return JSON.parse(native.stdout.toString('utf8')).runs[0];
}

async function openProgram(page, file) {
    const [chooser] = await Promise.all([page.waitForFileChooser(),
        page.click('#File1').then(() => page.click('#Open1'))]);
    await chooser.accept([file]);
    await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
}

const registerOf = Object.fromEntries(tables.registers.map((r, i) => [r.key, i]));
const columns = ['cir', ...tables.traceOrder.map((r) => tables.registers[r].key)];
const fresh = new Machine(core);
const freshTexts = Object.fromEntries(columns.map((key) => [key, latin1(fresh.reg(key))]));
fresh.delete();

// The panel's rows as the desktop's table shows them, worked out from the check's run with the
// core's wording: each cell's text, whether it is marked, and what a screen reader hears.
function expectedRows(run, decimal) {
    const word = (text) => latin1(decimal ? machine.withValue(bytes(text))
        : machine.shownText(bytes(text)));
    const textOf = (row, key) => (key === 'cir' ? row.cir : row.registers[key].text);
    return run.rows.map((row, i) => {
        const cells = [{text: String(row.step)}, {text: tables.cells[row.cell].address},
            null, {text: row.instruction}, ...Array(columns.length - 1).fill(null),
            {text: '', changed: false}];
        columns.forEach((key, k) => {
            const text = textOf(row, key);
            const earlier = i === 0 ? freshTexts[key] : textOf(run.rows[i - 1], key);
            const tip = latin1(machine.wordTip(bytes(text),
                tables.registers[registerOf[key]].field));
            const changed = text !== earlier;
            cells[k === 0 ? 2 : 3 + k] = {text: word(text), changed,
                described: changed ? `changed\n${tip}` : tip, title: tip};
        });
        if (row.changed !== null) {
            cells[cells.length - 1] = {text: latin1(machine.changedText(row.changed.cell,
                bytes(word(row.changed.old)), bytes(word(row.changed.new)))), changed: true,
            described: 'changed'};
        }
        return cells.map((cell) => ({changed: false, described: null, title: '', ...cell}));
    });
}

// The panel's rows: for each, its cells' texts, marks, descriptions and tooltips; a row across
// the table as its one text.
function panelRows(page) {
    return page.$$eval('#traceTable tbody tr', (rows) => rows.map((row) => {
        if (row.cells.length === 1) {
            return row.cells[0].textContent;
        }
        return [...row.cells].map((cell) => ({text: cell.textContent,
            changed: cell.classList.contains('changed'),
            described: cell.getAttribute('aria-description'), title: cell.title}));
    }));
}

async function answerMessage(page) {
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.querySelector('dialog[open]') ||
        document.activeElement === document.querySelector('dialog[open] button'));
}

for (const program of programs) {
    test(`a Step run of ${program.name} shows each instruction's row before the next message`, {
        skip: noCheck,
    }, async () => {
        const {page, errors} = await openPage(browser);
        const file = programFile(program.cells);
        const run = checkedRun(file);
        const rows = expectedRows(run, false);
        await openProgram(page, file);
        await page.keyboard.down('Alt');
        await page.keyboard.press('KeyT');
        await page.keyboard.up('Alt');
        await page.click('#stepbtn');
        let messages = 0;
        for (;;) {
            await page.waitForFunction(() => document.querySelector('dialog[open]') ||
                !document.querySelector('#runbtn').disabled);
            const message = await openMessage(page);
            if (message === null || !message.text.startsWith('Step')) {
                break;
            }
            assert.deepEqual(await panelRows(page), ['Run 1 (Step)', ...rows.slice(0, messages)],
                message.text);
            assert.deepEqual(await page.$$eval('#trace .commands button',
                (list) => list.map((b) => b.disabled)), [true, true, true, true]);
            await answerMessage(page);
            ++messages;
        }
        assert.equal(messages, run.rows.length);
        if (await openMessage(page) !== null) {
            await answerMessage(page);
        }
        await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
        assert.deepEqual(await panelRows(page), ['Run 1 (Step)', ...rows, run.summary]);
        assert.deepEqual(await page.$$eval('#trace .commands button',
            (list) => list.map((b) => b.disabled)), [false, false, false, false]);
        assert.deepEqual(errors, []);
        await page.close();
    });

    test(`Decimal shows the words of ${program.name} with their values, and back`, {
        skip: noCheck,
    }, async () => {
        const {page, errors} = await openPage(browser);
        const file = programFile(program.cells);
        const run = checkedRun(file);
        await openProgram(page, file);
        await page.click('#runbtn');
        if (await openMessage(page) !== null) {
            await answerMessage(page);
        }
        await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
        await page.click('#View1 > button');
        await page.click('#Trace1');
        for (const decimal of [true, false]) {
            await page.click('#decimal');
            assert.equal(await page.$eval('#decimal', (e) => e.checked), decimal);
            assert.deepEqual(await panelRows(page),
                ['Run 1', ...expectedRows(run, decimal), run.summary], `decimal ${decimal}`);
        }
        assert.deepEqual(errors, []);
        await page.close();
    });
}

// The table's plain text and its base under each colour scheme, and the core's colour of a
// marked text on that base.
const schemes = [
    {scheme: 'light', plain: 'rgb(0, 0, 0)', base: 'rgb(255, 255, 255)',
        marked: tables.diagram.colours.traceChangeOnLight},
    {scheme: 'dark', plain: 'rgb(232, 232, 232)', base: 'rgb(30, 30, 30)',
        marked: tables.diagram.colours.traceChangeOnDark},
];

for (const {scheme, plain, base, marked: [r, g, b]} of schemes) {
    test(`under the ${scheme} colour scheme the adding program's changed texts are marked bold ` +
        'in the desktop\'s colour for that base', async () => {
        const {page} = await openPage(browser);
        await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
        await openProgram(page, path.join(source, 'examples/ADD.KXP'));
        await page.click('#runbtn');
        await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
        await page.click('#View1 > button');
        await page.click('#Trace1');
        await page.click('#decimal');
        assert.equal(await page.$eval('#traceTable', (e) => getComputedStyle(e).backgroundColor),
            base);
        const looks = await page.$$eval('#traceTable tbody tr:nth-child(4) td', (cells) =>
            cells.map((cell) => {
                const style = getComputedStyle(cell);
                return [cell.textContent, style.fontWeight, style.color];
            }));
        const marked = `rgb(${r}, ${g}, ${b})`;
        assert.deepEqual(looks, [['3', '400', plain], ['0010', '400', plain],
            ['00100101 (37)', '700', marked], ['STORE', '400', plain],
            ['00000011 (3)', '700', marked], ['00000101 (5)', '700', marked],
            ['00100101 (37)', '700', marked], ['00000111 (7)', '700', marked],
            ['00000010 (2)', '700', marked], ['00000111 (7)', '400', plain],
            ['00000100 (4)', '400', plain],
            ['0101: 00000000 (0) -> 00000111 (7)', '700', marked]]);
        await page.close();
    });
}

test('the panel keeps the newest 100 runs, numbered from 1, and exports those', async () => {
    const {page, errors} = await openPage(browser);
    const downloads = await watchDownloads(cdp, page);
    await openProgram(page, path.join(source, 'examples/ADD.KXP'));
    await page.click('#View1 > button');
    await page.click('#Trace1');
    await page.click('#stepbtn');
    for (let i = 0; i < 4; ++i) {
        await page.waitForSelector('dialog[open]');
        await answerMessage(page);
    }
    await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
    const headings = () => page.$$eval('#traceTable tbody tr.run', (rows) =>
        rows.map((row) => row.textContent));
    assert.deepEqual(await headings(), ['Run 1 (Step)']);
    for (let i = 0; i < 100; ++i) {
        await page.click('#runbtn');
        await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
    }
    assert.deepEqual(await headings(), [...Array(100).keys()].map((i) => `Run ${i + 1}`));
    assert.equal(await page.$$eval('#traceTable tbody tr', (rows) => rows.length), 100 * 6);
    await page.click('#exportcsv');
    const csv = (await downloads.next()).bytes.toString('utf8').trimEnd().split(/\r?\n/u);
    assert.equal(csv.length, 1 + 100 * 5);
    assert.deepEqual([...new Set(csv.slice(1).map((line) => line.split(',')[0]))],
        [...Array(100).keys()].map((i) => String(i + 1)));
    assert.deepEqual(errors, []);
    await page.close();
});

// The panel opened late shows what it shows when open all along: the runs it did not see come
// from the core once it opens, a Step run's rows as far as the run has come.
const lateOpenings = [
    {name: 'after three Runs of the countdown', program: 'COUNTDOWN', runs: 3, messages: null},
    {name: 'after a Run of the adding program, at the third message of a Step run',
        program: 'ADD', runs: 1, messages: 2},
];

for (const row of lateOpenings) {
    test(`the panel opened ${row.name} shows what it shows when open all along`, async () => {
        const rowsSeen = async (openFirst) => {
            const {page, errors} = await openPage(browser);
            await openProgram(page, path.join(source, `examples/${row.program}.KXP`));
            const open = async () => {
                await page.keyboard.down('Alt');
                await page.keyboard.press('KeyT');
                await page.keyboard.up('Alt');
            };
            if (openFirst) {
                await open();
            }
            for (let i = 0; i < row.runs; ++i) {
                await page.click('#runbtn');
                if (await openMessage(page) !== null) {
                    await answerMessage(page);
                }
                await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
            }
            if (row.messages !== null) {
                await page.click('#stepbtn');
                for (let i = 0; i < row.messages; ++i) {
                    await page.waitForSelector('dialog[open]');
                    await answerMessage(page);
                }
                await page.waitForSelector('dialog[open]');
            }
            if (!openFirst) {
                await open();
            }
            const rows = await panelRows(page);
            assert.deepEqual(errors, []);
            await page.close();
            return rows;
        };
        const late = await rowsSeen(false);
        assert.deepEqual(late, await rowsSeen(true));
        assert.equal(late.filter((text) => /^Run \d/u.test(text)).length,
            row.runs + (row.messages === null ? 0 : 1));
    });
}

const headingLine = ['Step', 'Cell', 'CIR', 'Instruction', 'PC', 'MAR', 'MRB', 'MWB', 'CU',
    'ACCU1', 'ACCU2', 'Cell changed'].join('\t');
const addingLines = [
    'Run 1',
    '1\t0000\t00000110\tLOAD\t00000001\t00000110\t00000011\t00000000\t00000000\t00000011\t' +
        '00000000\t',
    '2\t0001\t00010111\tADD\t00000010\t00000111\t00000100\t00000000\t00000001\t00000111\t' +
        '00000100\t',
    '3\t0010\t00100101\tSTORE\t00000011\t00000101\t00100101\t00000111\t00000010\t00000111\t' +
        '00000100\t0101: 00000000 -> 00000111',
    '4\t0011\t11110000\tSTOP\t00000100\t00000011\t11110000\t00000111\t00001111\t00000111\t' +
        '00000100\t',
    'STOP ended the run after 4 instructions and 0 jumps.',
];
const row = (page, i) => page.$(`#traceTable tbody tr:nth-child(${i + 1}) td, ` +
    `#traceTable tbody tr:nth-child(${i + 1}) th`);
async function withKey(page, key, act) {
    await page.keyboard.down(key);
    await act();
    await page.keyboard.up(key);
}

const selections = [
    {name: 'a row clicked', select: async (page) => (await row(page, 2)).click(),
        lines: [2]},
    {name: 'a Shift+click from a row to another', select: async (page) => {
        await (await row(page, 1)).click();
        await withKey(page, 'Shift', async () => (await row(page, 3)).click());
    }, lines: [1, 2, 3]},
    {name: 'a run\'s heading and a Ctrl+click on how it ended', select: async (page) => {
        await (await row(page, 0)).click();
        await withKey(page, 'Control', async () => (await row(page, 5)).click());
    }, lines: [0, 5]},
    {name: 'Shift and the arrows from a row', select: async (page) => {
        await (await row(page, 4)).click();
        await withKey(page, 'Shift', async () => {
            await page.keyboard.press('ArrowUp');
            await page.keyboard.press('ArrowUp');
        });
    }, lines: [2, 3, 4]},
    {name: 'Ctrl and the arrows leaving the selection, Ctrl+Space adding', select: async (page) => {
        await (await row(page, 1)).click();
        await withKey(page, 'Control', async () => {
            await page.keyboard.press('End');
            await page.keyboard.press('Space');
        });
    }, lines: [1, 5]},
    {name: 'Tab into the table, Ctrl+A', select: async (page) => {
        await page.focus('#exporthtml');
        await page.keyboard.press('Tab');
        await withKey(page, 'Control', () => page.keyboard.press('KeyA'));
    }, lines: [0, 1, 2, 3, 4, 5]},
];

for (const selection of selections) {
    test(`Ctrl+C copies the selected rows, headings first, parted by tabs: ${selection.name}`,
        async () => {
            const {page, errors} = await openPage(browser);
            await cdp.send('Browser.grantPermissions', {browserContextId:
                page.browserContext().id, permissions: ['clipboardReadWrite',
                'clipboardSanitizedWrite']});
            await openProgram(page, path.join(source, 'examples/ADD.KXP'));
            await page.click('#runbtn');
            await page.waitForFunction(() => !document.querySelector('#runbtn').disabled);
            await page.click('#View1 > button');
            await page.click('#Trace1');
            await page.evaluate(() => navigator.clipboard.writeText('before'));
            await selection.select(page);
            await withKey(page, 'Control', () => page.keyboard.press('KeyC'));
            const copied = await page.evaluate(() => navigator.clipboard.readText());
            assert.equal(copied, [headingLine, ...selection.lines.map((i) => addingLines[i])]
                .join('\n') + '\n');
            assert.deepEqual(await page.$$eval('#traceTable tbody tr', (rows) =>
                rows.map((r) => r.getAttribute('aria-selected') === 'true')),
            addingLines.map((_, i) => selection.lines.includes(i)));
            assert.deepEqual(errors, []);
            await page.close();
        });
}
