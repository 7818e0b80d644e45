// A Run in the WebAssembly core ends as kestrix-check run --json says, and leaves the machine as
// it does: the same ending, message, counts, registers, cells and changed cells.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {latin1, registers} from '../../core.mjs';
import {check, load, programs, withMachine} from './programs.mjs';

const endWords = await withMachine((machine) => machine.tables().endings.map((e) => e.word));
const reportOrder = await withMachine((machine) => machine.tables().reportOrder);

// The machine's bytes as kestrix-check shows them: Latin-1 read into UTF-8. JSON.stringify
// escapes the texts of these programs (digits alone) as the checker does.
function text(bytes) {
    return JSON.stringify(latin1(bytes));
}

function runJson(file, result, machine) {
    const regs = reportOrder.map((r) => `${JSON.stringify(registers[r])}: ${text(machine.reg(r))}`);
    const cells = [...Array(8).keys()].map((i) => text(machine.cell(i)));
    return `{
  "program": ${JSON.stringify(file)},
  "end": ${JSON.stringify(endWords[result.end])},
  "message": ${result.message.length ? text(result.message) : 'null'},
  "instructions": ${result.instructions},
  "jumps": ${result.jumps},
  "registers": {${regs.join(', ')}},
  "cells": [${cells.join(', ')}],
  "changed": [${result.changed.join(', ')}]
}
`;
}

test('every program ends as kestrix-check run --json says', async () => {
    const ends = new Set();
    for (const file of programs) {
        await withMachine((machine) => {
            load(machine, file);
            const result = machine.run();
            ends.add(endWords[result.end]);
            assert.equal(runJson(file, result, machine), check('run', file, '--json').stdout
                .toString(), file);
        });
    }
    // The generated programs reach every ending but the division by zero.
    for (const end of ['stop', 'end', 'crash']) {
        assert.ok(ends.has(end), `no program ended with ${end}`);
    }
});
