// The practice in the WebAssembly core against the native kestrix-check: its steps are the
// trace's rows, and the answers it writes mark in kestrix-check practice as the core marked them,
// for the examples, the practice sets and the generated programs.
import assert from 'node:assert/strict';
import {mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {bytes, Practice} from '../../core.mjs';
import {check, core, programs, withMachine} from './programs.mjs';

const source = process.env.KESTRIX_SOURCE;
const sets = readdirSync(path.join(source, 'examples/practice')).filter((n) => n.endsWith('.KXP'))
    .sort().map((name) => path.join(source, 'examples/practice', name));

function practiceOf(file) {
    return withMachine((machine) => {
        const read = machine.readProgram(readFileSync(file));
        assert.ok(read.cells, file);
        return new Practice(core, read.cells);
    });
}

test('the bundled sets are the practice folder\'s files, each titled', () => {
    const listed = Practice.sets(core);
    assert.deepEqual(listed.map((set) => set.file).sort(), sets.map((f) => path.basename(f)));
    for (const set of listed) {
        assert.notEqual(set.title, '', set.file);
    }
});

test('each program\'s steps leave what kestrix-check trace\'s rows show', async () => {
    let compared = 0;
    for (const file of [...sets, ...programs]) {
        const practice = await practiceOf(file);
        try {
            const {steps, end} = practice.steps();
            const trace = JSON.parse(check('trace', file, '--format', 'json').stdout.toString())
                .runs[0];
            assert.equal(end, trace.end, file);
            // The instruction that crashes or divides by zero is no step.
            const ended = end === 'crash' || end === 'divzero';
            assert.ok(steps.length === trace.rows.length ||
                (ended && steps.length + 1 >= trace.rows.length), file);
            for (const [i, step] of steps.entries()) {
                const row = trace.rows[i];
                assert.equal(step.number, row.step, file);
                assert.equal(step.cell, row.cell, file);
                assert.equal(step.truth.accu1, row.registers.accu1.text, `${file} ${row.step}`);
                assert.equal(step.truth.pc, row.registers.pc.text, `${file} ${row.step}`);
                if (row.changed !== null) {
                    assert.equal(step.truth.cell, row.changed.cell, `${file} ${row.step}`);
                }
                ++compared;
            }
        } finally {
            practice.delete();
        }
    }
    assert.ok(compared > 1000);
});

// Predictions of three kinds in turn: the truth, ACCU1 left unchanged, and the address part
// taken as the number for ACCU1, as load-immediate would have it.
function prediction(practice, step, i) {
    const word = (text) => practice.readWord(bytes(text));
    const truth = {accu1: word(step.truth.accu1), pc: word(step.truth.pc),
        cell: step.truth.cell < 0 ? null : step.truth.cell,
        cellText: step.truth.cell < 0 ? null : word(step.truth.cellText)};
    switch (i % 3) {
    case 0: return truth;
    case 1: return {...truth, accu1: null};
    default: return {...truth, accu1: word(`0000${step.address}`)};
    }
}

test('the answers the core writes mark in kestrix-check practice as the core marked them',
    async () => {
        mkdirSync(process.env.KESTRIX_WORK, {recursive: true});
        const folder = mkdtempSync(path.join(process.env.KESTRIX_WORK, 'practice-'));
        let named = 0;
        try {
            for (const file of [...sets, ...programs]) {
                const practice = await practiceOf(file);
                try {
                    const {steps} = practice.steps();
                    steps.forEach((step, i) => practice.mark(i, prediction(practice, step, i)));
                    const report = practice.report();
                    const answers = path.join(folder, 'answers.csv');
                    writeFileSync(answers, practice.answers());
                    const native = check('practice', file, '--answers', answers, '--json');
                    const marked = JSON.parse(native.stdout.toString());
                    const s = report.score;
                    assert.deepEqual(marked.score, {fields_right: s.fieldsRight, fields: s.fields,
                        steps_right: s.stepsRight, steps: s.steps}, file);
                    assert.deepEqual(marked.rules, report.rules.map((rule) => ({id: rule.id,
                        steps: rule.steps.map((k) => steps[k].number)})), file);
                    assert.equal(native.status, s.stepsRight === s.steps ? 0 : 1, file);
                    named += report.rules.length;
                } finally {
                    practice.delete();
                }
            }
        } finally {
            rmSync(folder, {recursive: true, force: true});
        }
        assert.ok(named > 0);
    });

test('a text that is no word reads as none', () => {
    const practice = new Practice(core, Array(8).fill(bytes('00000000')));
    try {
        const read = (text) => practice.readWord(bytes(text));
        const texts = ['00000101', '5', '255', '256', '101', '0101', 'x', '', '00000101 '];
        assert.deepEqual(texts.map(read), [5, 5, 255, null, 101, null, null, null, null]);
    } finally {
        practice.delete();
    }
});
