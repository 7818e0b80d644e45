// View > Practice as a learner works through it: opened by the menu or the keys, predictions
// typed and checked against kestrix-check trace of the same program, a wrong rule named after
// two wrong predictions it explains and never after one, a crash ending the practice, Export's
// bytes marked by kestrix-check practice, the keyboard alone, and axe-core's rules.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {fields, launch, openPage, typeProgram, watchDownloads} from './browser.mjs';

function required(name) {
    const value = process.env[name];
    if (!value) {
        throw new Error(`${name} is not set: run the web_ tests through ctest`);
    }
    return value;
}

const source = required('KESTRIX_SOURCE');
const checker = process.env.KESTRIX_CHECK;
const noChecker = !checker && 'no native kestrix-check named at configure time';
const setFile = (name) => path.join(source, 'examples/practice', name);
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
    'utf8');

const adding = ['00000110', '00010111', '00100101', '11110000', '00000000', '00000000',
    '00000011', '00000100'];
const labels = {mar: 'MAR', pc: 'PC', cir: 'CIR', cu: 'CU', mwb: 'MWB', mrb: 'MRB',
    accu1: 'ACCU1', accu2: 'ACCU2'};
const zero = '00000000';

let browser;
let cdp;
before(async () => {
    browser = await launch();
    cdp = await browser.target().createCDPSession();
});
after(() => browser.close());

// A folder of this file's own for the program and answers files, gone when the tests are.
mkdirSync(required('KESTRIX_WORK'), {recursive: true});
const workFolder = mkdtempSync(path.join(required('KESTRIX_WORK'), 'practice-page-'));
process.on('exit', () => rmSync(workFolder, {recursive: true, force: true}));
const work = () => mkdtempSync(path.join(workFolder, 'test-'));

// kestrix-check trace's rows of a program file; its exit code tells how the run ended.
function traceRows(file, status = 0) {
    const native = spawnSync(checker, ['trace', file, '--format', 'json']);
    assert.equal(native.status, status, file);
    return JSON.parse(native.stdout.toString()).runs[0].rows;
}

function programFile(cells) {
    const file = path.join(work(), 'program.KXP');
    writeFileSync(file, `Kestrix : CPU : MS Contents\n1\n${cells.join('\n')}\n`);
    return file;
}

async function pressWith(page, modifier, key) {
    await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    await page.keyboard.up(modifier);
}

const openings = [
    {name: 'the View menu', open: async (page) => {
        await page.click('#View1 > button');
        await page.click('#Practice1');
    }},
    {name: 'Alt+P', open: (page) => pressWith(page, 'Alt', 'KeyP')},
    // The desktop's shortcut, where the browser hands it to the page instead of printing.
    {name: 'Ctrl+P', open: (page) => pressWith(page, 'Control', 'KeyP')},
    {name: 'the keyboard through the menu', open: async (page) => {
        await page.focus('#View1 > button');
        await page.keyboard.press('Enter');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Enter');
    }},
];

// What the practice shows of the instruction to predict.
function shownStep(page) {
    return page.evaluate(() => ({
        title: document.getElementById('practicestep-title').textContent,
        before: Object.fromEntries([...document.querySelectorAll('#practicebefore tbody tr')]
            .map((row) => [row.cells[0].textContent, row.cells[1].textContent])),
        cir: document.getElementById('practicecir').textContent,
        reading: document.getElementById('practicereading').textContent,
        focus: document.activeElement.id,
    }));
}

// The marks table after Check: its caption and its rows as the learner reads them.
function shownMarks(page) {
    return page.evaluate(() => {
        const table = document.getElementById('practicemarks');
        return table && {caption: table.caption.textContent,
            rows: [...table.tBodies[0].rows].map((row) =>
                [...row.cells].map((cell) => cell.textContent))};
    });
}

const texts = (page, selector) => page.$$eval(selector, (list) => list.map((e) => e.textContent));
const score = (page) => page.$eval('#practicescore', (e) => e.textContent);

// Types a prediction into the fields by clicks and keys: {accu1, pc, cell, text}, each left
// out where the learner leaves it empty; then Check.
async function predict(page, prediction) {
    for (const [id, key] of [['predaccu1', 'accu1'], ['predpc', 'pc'], ['predtext', 'text']]) {
        if (prediction[key] !== undefined) {
            await page.type(`#${id}`, prediction[key]);
        }
    }
    if (prediction.cell !== undefined) {
        await page.select('#predcell', String(prediction.cell));
    }
    await page.click('#practicecheck');
}

const next = (page) => page.click('#practicenext');

async function pickSet(page, file) {
    await pressWith(page, 'Alt', 'KeyP');
    await page.select('#practiceset', file);
    await page.click('#practicestart');
}

for (const row of openings) {
    test(`View > Practice by ${row.name} opens on the program in the cells, the focus on ACCU1`,
        async () => {
            const {page, errors} = await openPage(browser);
            // No panel shows before it is asked for (it is made then).
            assert.equal(await page.$('#practice:not([hidden])'), null);
            assert.equal(await page.$eval('#Practice1', (e) => e.textContent),
                'PracticeCtrl+P, Alt+P');
            await typeProgram(page, adding);
            await row.open(page);
            assert.equal(await page.$eval('#practice', (e) => e.hidden), false);
            const shown = await shownStep(page);
            assert.deepEqual(shown, {
                title: 'Instruction 1',
                before: {...Object.fromEntries(Object.values(labels).map((l) => [l, zero])),
                    ...Object.fromEntries(adding.map((text, i) =>
                        [i.toString(2).padStart(4, '0'), text]))},
                cir: 'CIR takes the instruction in cell 0000: 00000110 (LOAD 0110)',
                reading: '00000110 = 6\n0000 0110: LOAD from cell 0110 (6)\n' +
                    'Load ACCU1 with contents of MS location with address 0110.',
                focus: 'predaccu1'});
            assert.equal(await score(page),
                'Score: instructions right 0 of 0, fields right 0 of 0.');
            assert.deepEqual(errors, []);
            await page.close();
        });
}

test('a cell being typed in is checked before the practice copies the program', async () => {
    const {page} = await openPage(browser);
    await typeProgram(page, ['101']);
    await pressWith(page, 'Alt', 'KeyP');
    assert.equal((await shownStep(page)).before['0000'], '10100000');
    assert.equal((await fields(page)).m0, '10100000');
    await page.close();
});

// Every bundled set, predicted right from kestrix-check trace: each field is marked right and
// the processor's column is the trace's row.
const sets = ['LOAD.KXP', 'STORE.KXP', 'ADD.KXP', 'SUB.KXP', 'MUL.KXP', 'JUMP.KXP', 'JUMPIF.KXP',
    'MIXED.KXP'];

for (const set of sets) {
    test(`the set ${set} predicted from kestrix-check trace is right in every field`,
        {skip: noChecker}, async () => {
            const {page, errors} = await openPage(browser);
            await pickSet(page, set);
            const rows = traceRows(setFile(set));
            let previous = null;
            for (const [i, row] of rows.entries()) {
                const shown = await shownStep(page);
                assert.equal(shown.title, `Instruction ${row.step}`);
                for (const [key, label] of Object.entries(labels)) {
                    const expected = previous === null ? zero
                        : key === 'cir' ? previous.cir : previous.registers[key].text;
                    assert.equal(shown.before[label], expected, `${set} ${row.step} ${label}`);
                }
                const stores = row.instruction === 'STORE';
                const cell = stores ? parseInt(row.address, 2) : -1;
                await predict(page, {accu1: row.registers.accu1.text, pc: row.registers.pc.text,
                    ...(stores ? {cell, text: row.registers.accu1.text} : {})});
                const address = (c) => `${c.toString(2).padStart(4, '0')} (${c})`;
                const stored = stores ? address(cell) : 'no store';
                const storedText = stores ? row.registers.accu1.text : 'no store';
                const {accu1, pc} = row.registers;
                assert.deepEqual(await shownMarks(page), {
                    caption: `Instruction ${row.step}: 4 of 4 fields right`,
                    rows: [
                        ['ACCU1', accu1.text, accu1.text, '\u2713 right'],
                        ['PC', pc.text, pc.text, '\u2713 right'],
                        ['Cell stored into', stored, stored, '\u2713 right'],
                        ['Its new text', storedText, storedText, '\u2713 right'],
                    ]}, `${set} ${row.step}`);
                assert.equal(await score(page), `Score: instructions right ${i + 1} of ${i + 1}, ` +
                    `fields right ${4 * (i + 1)} of ${4 * (i + 1)}.`);
                previous = row;
                await next(page);
            }
            assert.equal(await page.$eval('#practicestep', (e) => e.hidden), true);
            assert.deepEqual(await texts(page, '#practicesummary p'), [
                `Instructions right: ${rows.length} of ${rows.length}. ` +
                `Fields right: ${4 * rows.length} of ${4 * rows.length}.`]);
            assert.deepEqual(errors, []);
            await page.close();
        });
}

const loadBelief = 'LOAD puts its address part itself into ACCU1, as if it were the number to ' +
    'load.';
const loadTruth = 'LOAD goes to the cell with that address and copies what is in that cell into ' +
    'ACCU1. The address says where to look, not what to load.';
const addBelief = 'ADD puts the sum into the cell.';
const addTruth = 'ADD puts the sum into ACCU1. The cell keeps its number: only STORE writes ' +
    'into a cell.';

// Each row: a set or a program typed, the learner's predictions step by step, and what the practice shows after
// each Check under the marks (the rule it names, its counter-example), then the summary.
const rules = [
    {name: 'LOAD taken as the number twice names load-immediate', set: 'LOAD.KXP',
        predictions: [{accu1: '00000101', pc: '1'}, {accu1: '6', pc: '00000010'},
            {accu1: '00010100', pc: '3'}, {accu1: '20', pc: '4'}],
        after: [[], [
            `You seem to think: ${loadBelief} (steps 1 and 2)`,
            `In fact: ${loadTruth}`,
            'By that rule instruction 3 (LOAD 0111) would leave ACCU1 00000111, PC 00000011, no ' +
            'store. Watch what it really leaves.',
        ], [
            `By the rule you seem to hold ("${loadBelief}") this instruction would have left ` +
            'ACCU1 00000111, PC 00000011, no store.',
        ], []],
        summary: [
            'Instructions right: 2 of 4. Fields right: 14 of 16.',
            `You seem to think: ${loadBelief} (steps 1 and 2)`,
            `In fact: ${loadTruth}`,
            'By that rule instruction 3 (LOAD 0111) would leave ACCU1 00000111, PC 00000011, no ' +
            'store; the processor leaves ACCU1 00010100, PC 00000011, no store.',
        ],
        answers: 'step,accu1,pc,cell,cell_text\n1,00000101,00000001,,\n2,00000110,00000010,,\n' +
            '3,00010100,00000011,,\n4,00010100,00000100,,\n',
        rules: [{id: 'load-immediate', steps: [1, 2]}]},
    {name: 'the sum put into the cell twice names add-stores', set: 'ADD.KXP',
        predictions: [{accu1: '2', pc: '1'}, {pc: '2', cell: 6, text: '5'},
            {pc: '3', cell: 7, text: '9'}, {accu1: '9', pc: '4'}],
        after: [[], [], [
            `You seem to think: ${addBelief} (steps 2 and 3)`,
            `In fact: ${addTruth}`,
        ], []],
        summary: [
            'Instructions right: 2 of 4. Fields right: 10 of 16.',
            `You seem to think: ${addBelief} (steps 2 and 3)`,
            `In fact: ${addTruth}`,
        ],
        answers: 'step,accu1,pc,cell,cell_text\n1,00000010,00000001,,\n2,,00000010,6,00000101\n' +
            '3,,00000011,7,00001001\n4,00001001,00000100,,\n',
        rules: [{id: 'add-stores', steps: [2, 3]}]},
    {name: 'two rules held twice each are named, each with its counter-example',
        cells: ['00000111', '00010111', '00000111', '00010111', '00000111', '00010111', '11110000',
            '00000011'],
        predictions: [{accu1: '7', pc: '1'}, {pc: '2', cell: 7, text: '6'}, {accu1: '7', pc: '3'},
            {pc: '4', cell: 7, text: '6'}, {accu1: '3', pc: '5'}, {accu1: '6', pc: '6'},
            {accu1: '6', pc: '7'}],
        after: [[], [], [
            `You seem to think: ${loadBelief} (steps 1 and 3)`,
            `In fact: ${loadTruth}`,
            'By that rule instruction 5 (LOAD 0111) would leave ACCU1 00000111, PC 00000101, no ' +
            'store. Watch what it really leaves.',
        ], [
            `You seem to think: ${addBelief} (steps 2 and 4)`,
            `In fact: ${addTruth}`,
            'By that rule instruction 6 (ADD 0111) would leave ACCU1 00000011, PC 00000110, cell ' +
            '0111 (7) holding 00000110. Watch what it really leaves.',
        ], [
            `By the rule you seem to hold ("${loadBelief}") this instruction would have left ` +
            'ACCU1 00000111, PC 00000101, no store.',
        ], [
            `By the rule you seem to hold ("${addBelief}") this instruction would have left ` +
            'ACCU1 00000011, PC 00000110, cell 0111 (7) holding 00000110.',
        ], []],
        summary: [
            'Instructions right: 3 of 7. Fields right: 20 of 28.',
            `You seem to think: ${loadBelief} (steps 1 and 3)`,
            `In fact: ${loadTruth}`,
            'By that rule instruction 5 (LOAD 0111) would leave ACCU1 00000111, PC 00000101, no ' +
            'store; the processor leaves ACCU1 00000011, PC 00000101, no store.',
            `You seem to think: ${addBelief} (steps 2 and 4)`,
            `In fact: ${addTruth}`,
            'By that rule instruction 6 (ADD 0111) would leave ACCU1 00000011, PC 00000110, cell ' +
            '0111 (7) holding 00000110; the processor leaves ACCU1 00000110, PC 00000110, no ' +
            'store.',
        ],
        answers: 'step,accu1,pc,cell,cell_text\n1,00000111,00000001,,\n2,,00000010,7,00000110\n' +
            '3,00000111,00000011,,\n4,,00000100,7,00000110\n5,00000011,00000101,,\n' +
            '6,00000110,00000110,,\n7,00000110,00000111,,\n',
        rules: [{id: 'load-immediate', steps: [1, 3]}, {id: 'add-stores', steps: [2, 4]}]},
    {name: 'a single slip names no rule', set: 'LOAD.KXP',
        predictions: [{accu1: '00000101', pc: '1'}, {accu1: '3', pc: '2'}, {accu1: '20', pc: '3'},
            {accu1: '20', pc: '4'}],
        after: [[], [], [], []],
        summary: ['Instructions right: 3 of 4. Fields right: 15 of 16.'],
        answers: 'step,accu1,pc,cell,cell_text\n1,00000101,00000001,,\n2,00000011,00000010,,\n' +
            '3,00010100,00000011,,\n4,00010100,00000100,,\n',
        rules: []},
];

for (const row of rules) {
    test(`${row.name}; Export is what kestrix-check practice marks the same`, {skip: noChecker},
        async () => {
            const {page, errors} = await openPage(browser);
            const downloads = await watchDownloads(cdp, page);
            let file;
            if (row.set) {
                await pickSet(page, row.set);
                file = setFile(row.set);
            } else {
                await typeProgram(page, row.cells);
                await pressWith(page, 'Alt', 'KeyP');
                file = programFile(row.cells);
            }
            for (const [i, prediction] of row.predictions.entries()) {
                await predict(page, prediction);
                assert.deepEqual(await texts(page, '#practiceresult p'), row.after[i],
                    `after step ${i + 1}`);
                await next(page);
            }
            assert.deepEqual(await texts(page, '#practicesummary p'), row.summary);
            assert.equal(await page.evaluate(() => document.activeElement.id), 'practiceexport');
            await page.keyboard.press('Enter');
            const exported = await downloads.next();
            assert.equal(exported.name, 'practice.csv');
            assert.equal(exported.bytes.toString('latin1'), row.answers);

            const answers = path.join(work(), 'answers.csv');
            writeFileSync(answers, exported.bytes);
            const native = spawnSync(checker, ['practice', file, '--answers', answers, '--json']);
            assert.equal(native.status, 1);
            const marked = JSON.parse(native.stdout.toString());
            assert.deepEqual(marked.rules, row.rules);
            const s = marked.score;
            assert.equal(await score(page), `Score: instructions right ${s.steps_right} of ` +
                `${s.steps}, fields right ${s.fields_right} of ${s.fields}.`);
            assert.deepEqual(errors, []);
            await page.close();
        });
}

const endings = [
    {name: 'a crash', cells: ['00000110', '10011111', '11110000', zero, zero, zero, '00000011',
        zero], steps: 2, status: 3,
    ending: 'After step 2: The processor crashed (Memory address out of range!). The practice ' +
        'ends there.'},
    {name: 'a division by zero', cells: ['00000110', '01010111', '11110000', zero, zero, zero,
        '00001000', zero], steps: 1, status: 4,
    ending: 'After step 1: Division by zero ended the run. The practice ends there.'},
];

for (const row of endings) {
    test(`${row.name} ends the practice with its text, the instruction unscored`,
        {skip: noChecker}, async () => {
            const {page, errors} = await openPage(browser);
            await typeProgram(page, row.cells);
            await pressWith(page, 'Alt', 'KeyP');
            const trace = traceRows(programFile(row.cells), row.status);
            for (const step of trace.slice(0, row.steps)) {
                await predict(page, {accu1: step.registers.accu1.text,
                    pc: step.registers.pc.text});
                await next(page);
            }
            assert.deepEqual(await texts(page, '#practicesummary p'), [
                `Instructions right: ${row.steps} of ${row.steps}. Fields right: ` +
                `${4 * row.steps} of ${4 * row.steps}.`, row.ending]);
            assert.equal(await page.$eval('#practicesummary .ending', (e) => e.role), 'alert');
            assert.equal(await score(page), `Score: instructions right ${row.steps} of ` +
                `${row.steps}, fields right ${4 * row.steps} of ${4 * row.steps}.`);
            assert.deepEqual(errors, []);
            await page.close();
        });
}

test('a text that is no word is named and marks nothing', async () => {
    const {page} = await openPage(browser);
    await typeProgram(page, adding);
    await pressWith(page, 'Alt', 'KeyP');
    await predict(page, {accu1: '256', pc: '1'});
    assert.equal(await page.$eval('#practicehint', (e) => e.textContent),
        'ACCU1 after it: Type eight 0s and 1s, or a number from 0 to 255.');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'predaccu1');
    assert.equal(await page.$eval('#predaccu1', (e) => e.getAttribute('aria-invalid')), '');
    assert.equal(await shownMarks(page), null);
    assert.equal(await score(page), 'Score: instructions right 0 of 0, fields right 0 of 0.');
    await page.close();
});

// The page's side after a whole practice: the cells, the fields and the unsaved program kept
// for a reload, which holds the program only while it has changes.
function pageSide(page) {
    return Promise.all([fields(page),
        page.evaluate(() => localStorage.getItem('kestrix-cpu.unsaved'))]);
}

test('the keyboard alone: open, type, Enter to check, Enter to go on; the page stays as it was',
    async () => {
        const {page, errors} = await openPage(browser);
        await typeProgram(page, adding);
        await page.keyboard.press('Tab'); // the cell check: the program now has changes
        const before = await pageSide(page);
        assert.notEqual(before[1], null);
        await pressWith(page, 'Alt', 'KeyP');
        // LOAD, ADD and STOP in ACCU1 and PC; the STORE with its cell 0101, the sixth choice
        // after "no cell".
        const keyed = [['3', 'Tab', '1', 'Enter'], ['7', 'Tab', '2', 'Enter'],
            ['Tab', '3', 'Tab', ...Array(6).fill('ArrowDown'), 'Tab', '7', 'Enter'],
            ['Tab', '4', 'Enter']];
        for (const [i, keys] of keyed.entries()) {
            assert.equal(await page.evaluate(() => document.activeElement.id), 'predaccu1');
            for (const key of keys) {
                if (['Tab', 'Enter', 'ArrowDown'].includes(key)) {
                    await page.keyboard.press(key);
                } else {
                    await page.keyboard.type(key);
                }
            }
            const marks = await shownMarks(page);
            assert.equal(marks.caption, `Instruction ${i + 1}: 4 of 4 fields right`);
            assert.equal(await page.evaluate(() => document.activeElement.id), 'practicenext');
            await page.keyboard.press('Enter');
        }
        assert.deepEqual(await texts(page, '#practicesummary p'),
            ['Instructions right: 4 of 4. Fields right: 16 of 16.']);
        assert.deepEqual(await pageSide(page), before);
        assert.deepEqual(errors, []);
        await page.close();
    });

async function violations(page) {
    await page.evaluate(axeSource);
    const found = await page.evaluate(async () => (await window.axe.run(document)).violations);
    return found.map((v) => ({rule: v.id, nodes: v.nodes.map((n) => n.target.join(' '))}));
}

const looks = [
    {name: 'at its first instruction', reach: async () => {}},
    {name: 'with a rule named', reach: async (page) => {
        await predict(page, {accu1: '00000101', pc: '1'});
        await next(page);
        await predict(page, {accu1: '00000110', pc: '2'});
    }},
    {name: 'at its summary', reach: async (page) => {
        for (const pc of ['1', '2', '3', '4']) {
            await predict(page, {pc});
            await next(page);
        }
    }},
];

for (const row of looks) {
    test(`axe-core finds no violation with the practice open ${row.name}`, async () => {
        const {page} = await openPage(browser);
        await pickSet(page, 'LOAD.KXP');
        await row.reach(page);
        assert.deepEqual(await violations(page), []);
        await page.close();
    });
}
