// The program file format in the WebAssembly core: the cells of a file, the refusals with the
// desktop's texts, and the bytes of a program to save.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {test} from 'node:test';

import {bytes, latin1} from '../../core.mjs';
import {exampleNames, programs, withMachine} from './programs.mjs';

const header = 'Kestrix : CPU : MS Contents';

test('a program saved holds the bytes of the file it was read from', async () => {
    for (const [i, name] of exampleNames.entries()) {
        await withMachine((machine) => {
            const file = readFileSync(programs[i]);
            machine.readProgram(file).cells.forEach((cell, c) => machine.setCell(c, cell));
            assert.deepEqual(Buffer.from(machine.programBytes()), file, name);
        });
    }
});

const reads = [
    {name: 'lines past the eighth cell are left out',
        file: `${header}\r\n1\r\n1\r\n10\r\n\xfc\xe9\r\n00000000\r\n1\r\n1\r\n1\r\n1\r\nmore`,
        cells: ['1', '10', '\xfc\xe9', '00000000', '1', '1', '1', '1']},
    {name: 'missing lines give empty cells', file: `${header}\n1\n00000001`,
        cells: ['00000001', '', '', '', '', '', '', '']},
    {name: 'another version is refused', file: `${header}\r\n2\r\n00000001`,
        refusal: 'This program was made with a different version of Kestrix : CPU. It cannot be ' +
            'loaded.'},
    {name: 'an empty file is refused', file: '',
        refusal: 'This program was made with a different version of Kestrix : CPU. It cannot be ' +
            'loaded.'},
    {name: 'more than a megabyte is refused', file: `${header}\r\n1\r\n${'0'.repeat(1024 * 1024)}`,
        refusal: 'Text exceeds memo capacity'},
];

for (const row of reads) {
    test(`reading: ${row.name}`, async () => {
        await withMachine((machine) => {
            const read = machine.readProgram(bytes(row.file));
            if (row.refusal) {
                assert.deepEqual(read, {refusal: row.refusal});
            } else {
                assert.deepEqual(read.cells.map(latin1), row.cells);
            }
        });
    });
}

test('the cell check completes short cells and clears the others', async () => {
    await withMachine((machine) => {
        const before = ['1', '', '0101010101', 'x0000000', '\xff', '00000001', '0000000', '12'];
        before.forEach((text, i) => machine.setCell(i, bytes(text)));
        machine.checkCells();
        assert.deepEqual([...Array(8).keys()].map((i) => latin1(machine.cell(i))), [
            '10000000', '00000000', '0101010101', '00000000', '00000000', '00000001', '00000000',
            '00000000',
        ]);
    });
});
