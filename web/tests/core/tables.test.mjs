// What the WebAssembly core tells the page besides runs: the tooltips' wording, the application's
// title, the error report's text, the names of the registers and cells, the run endings and the
// diagram's table.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {bytes, latin1} from '../../core.mjs';
import {withMachine} from './programs.mjs';

const tips = [
    {name: 'ADD', text: '00010111', tip: '00010111 = 23\n0001 0111: ADD from cell 0111 (7)\n' +
        'Load ACCU2 with contents of MS location with address 0111, and add it to contents of ' +
        'ACCU1.'},
    {name: 'STORE', text: '00100101', tip: '00100101 = 37\n0010 0101: STORE into cell 0101 (5)\n' +
        'Store contents of ACCU1 in MS location with address 0101.'},
    {name: 'JUMP to address 8 ends the run', text: '10011000',
        tip: '10011000 = 152\n1001 1000: JUMP to 1000 (8): no cell has this address, so the run ' +
            'ends at the end of the store\nJump unconditionally to MS location with address ' +
            '1000, and continue processing from there.'},
    {name: 'short text', text: '101',
        tip: '"101" is not a normal word: it has 3 characters, not 8. A run reads it as the ' +
            'number 160.\n101: no instruction\nThe cell check will make it 10100000 (160).'},
];

for (const row of tips) {
    test(`the tooltip of a cell: ${row.name}`, async () => {
        await withMachine((machine) => {
            assert.equal(latin1(machine.wordTip(bytes(row.text), 'cell')), row.tip);
        });
    });
}

// The window's rows (its errorReportText test) and texts the page meets: a file's name in any
// script, a machine text in its own bytes read as Latin-1.
const reports = [
    {name: 'letter gains a full stop', message: 'Division by zero', shown: 'Division by zero.'},
    {name: 'slash sorts after the full stop', message: 'Cannot open file /a/',
        shown: 'Cannot open file /a/.'},
    {name: 'full stop stays single', message: 'Stream write error.',
        shown: 'Stream write error.'},
    {name: 'exclamation mark sorts before', message: 'Oops!', shown: 'Oops!'},
    {name: 'hyphen sorts before', message: 'a-', shown: 'a-'},
    {name: 'blank sorts before', message: 'trailing ', shown: 'trailing '},
    {name: 'empty stays empty', message: '', shown: ''},
    {name: 'a file name beyond ASCII', message: 'Cannot open file Übung 3 ✓',
        shown: 'Cannot open file Übung 3 ✓.'},
    {name: 'a file name beyond the first plane', message: 'Cannot open file 🦅',
        shown: 'Cannot open file 🦅.'},
    {name: 'a machine byte read as Latin-1', message: '0000000\u00e4',
        shown: '0000000\u00e4.'},
];

for (const row of reports) {
    test(`the error report's text: ${row.name}`, async () => {
        await withMachine((machine) => {
            assert.equal(machine.errorReportText(row.message), row.shown);
        });
    });
}

test('the names, endings and messages', async () => {
    await withMachine((machine) => {
        const tables = machine.tables();
        assert.equal(tables.applicationTitle, 'Kestrix : CPU');
        assert.deepEqual(tables.registers.map((r) => [r.key, r.label, r.unit, r.field]), [
            ['mar', 'MAR', 'MAR', 'number'], ['pc', 'PC', 'PC/SCR', 'number'],
            ['cir', 'CIR', 'CIR', 'instruction'], ['cu', 'CU', 'CU', 'number'],
            ['mwb', 'MWB', 'MWB', 'number'], ['mrb', 'MRB', 'MRB', 'instruction'],
            ['accu1', 'ACCU1', 'ACCU1', 'number'], ['accu2', 'ACCU2', 'ACCU2', 'number'],
        ]);
        assert.deepEqual(tables.cells.map((c) => [c.key, c.address]), [
            ['m0', '0000'], ['m1', '0001'], ['m2', '0010'], ['m3', '0011'],
            ['m4', '0100'], ['m5', '0101'], ['m6', '0110'], ['m7', '0111'],
        ]);
        assert.deepEqual(tables.endings, [
            {word: 'stop', sentence: 'STOP ended the run', showsMessage: false},
            {word: 'end', sentence: 'The run reached the end of the store', showsMessage: false},
            {word: 'crash', sentence: 'The processor crashed', showsMessage: true},
            {word: 'divzero', sentence: 'Division by zero ended the run', showsMessage: false},
        ]);
        assert.equal(tables.messages.divisionByZero, 'Division by zero');
        assert.equal(tables.messages.outOfRange, 'Memory address out of range!');
        assert.equal(tables.messages.refusedVersion, 'This program was made with a different ' +
            'version of Kestrix : CPU. It cannot be loaded.');
        assert.equal(tables.programFileCapacity, 1024 * 1024);
    });
});

test('the diagram: its size, boxes, bars, captions and fields', async () => {
    await withMachine((machine) => {
        const {diagram} = machine.tables();
        assert.deepEqual(diagram.clientSize, [442, 305]);
        assert.deepEqual(diagram.runButton, [8, 272, 89, 25]);
        assert.deepEqual(diagram.stepButton, [104, 272, 89, 25]);
        const count = (kind) => diagram.items.filter((item) => item.kind === kind).length;
        assert.deepEqual(['box', 'caption', 'address', 'field', 'bar'].map(count),
            [10, 10, 8, 8, 17]);
        const named = (name) => diagram.items.find((item) => item.name === name);
        assert.deepEqual(named('Shape4').rect, [296, 56, 137, 225]);
        assert.deepEqual([named('Shape17').kind, named('Shape17').path], ['bar', 'address']);
        assert.deepEqual([named('Label12').text, named('pc').text, named('pc').reg],
            ['PC/SCR', 'PC/SCR', 1]);
        assert.deepEqual(diagram.paths.control.described, {colour: [255, 0, 0], dash: 0, gap: 0});
        assert.deepEqual(diagram.paths.address.safe, {colour: [86, 180, 233], dash: 6, gap: 3});
        assert.deepEqual(diagram.colours.crashed, [255, 0, 0]);
    });
});
