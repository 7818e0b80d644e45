// The practice's steps in the WebAssembly core as the page's panel shows them: each leaves what
// kestrix-check trace's row of the same instruction shows, and the named rules' steps in words.
import assert from 'node:assert/strict';
import path from 'node:path';
import {readdirSync} from 'node:fs';
import {test} from 'node:test';

import {check, load, programs, withMachine} from './programs.mjs';

const setsFolder = path.join(process.env.KESTRIX_SOURCE, 'examples', 'practice');
const sets = readdirSync(setsFolder).filter((name) => name.endsWith('.KXP')).sort()
    .map((name) => path.join(setsFolder, name));

test('each step leaves what kestrix-check trace\'s row shows, and a crash is no step', async () => {
    let compared = 0;
    for (const file of [...sets, ...programs]) {
        await withMachine((machine) => {
            load(machine, file);
            const {steps, end} = machine.startPractice();
            const trace = JSON.parse(check('trace', file, '--format', 'json').stdout.toString())
                .runs[0];
            assert.equal(end, trace.end, file);
            const ended = end === 'crash' || end === 'divzero';
            assert.ok(steps.length === trace.rows.length ||
                (ended && steps.length + 1 === trace.rows.length), file);
            for (const [i, step] of steps.entries()) {
                const row = trace.rows[i];
                const at = `${file} step ${row.step}`;
                assert.deepEqual([step.number, step.cell, step.instruction],
                    [row.step, row.cell, row.cir], at);
                assert.deepEqual([step.truth.accu1, step.truth.pc],
                    [row.registers.accu1.text, row.registers.pc.text], at);
                if (row.changed !== null) {
                    assert.deepEqual([step.truth.cell, step.truth.cellText],
                        [row.changed.cell, row.changed.new], at);
                }
                ++compared;
            }
        });
    }
    assert.ok(compared > 1000);
});

const namings = [
    {name: 'none for right predictions', marks: [{accu1: 9, pc: 1}, {accu1: 3, pc: 2}],
        words: []},
    {name: 'none for a single slip', marks: [{accu1: 5, pc: 1}, {accu1: 3, pc: 2}], words: []},
    {name: 'two steps', marks: [{accu1: 5, pc: 1}, {accu1: 6, pc: 2}],
        words: ['steps 1 and 2']},
    {name: 'three steps', marks: [{accu1: 5, pc: 1}, {accu1: 6, pc: 2}, {accu1: 7, pc: 3}],
        words: ['steps 1, 2 and 3']},
];

for (const row of namings) {
    test(`the named rules' steps in words: ${row.name}`, async () => {
        await withMachine((machine) => {
            load(machine, path.join(setsFolder, 'LOAD.KXP'));
            machine.startPractice();
            let mark;
            row.marks.forEach((prediction, i) => {
                mark = machine.markPractice(i, prediction);
            });
            assert.deepEqual(machine.practiceNamedSteps(), row.words);
            assert.equal(mark.named.length, row.words.length);
        });
    });
}
