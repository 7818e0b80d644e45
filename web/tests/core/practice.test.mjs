// The practice in the WebAssembly core marks, names and exports as kestrix-check practice does,
// byte for byte, for the practice sets, the examples and the generated programs.
import assert from 'node:assert/strict';
import {mkdtempSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {bytes, latin1} from '../../core.mjs';
import {check, load, programs, withMachine} from './programs.mjs';

const source = process.env.KESTRIX_SOURCE;
const setsFolder = path.join(source, 'examples', 'practice');
const sets = readdirSync(setsFolder).filter((name) => name.endsWith('.KXP')).sort()
    .map((name) => path.join(setsFolder, name));

const work = mkdtempSync(path.join(process.env.KESTRIX_WORK, 'practice-'));
process.on('exit', () => rmSync(work, {recursive: true, force: true}));

// A learner's predictions, made up step by step: right, ACCU1 as the address part (as a learner
// who holds LOAD for immediate would), or the PC one too far (a jump to the cell after).
function predict(machine, step, i) {
    const word = (text) => machine.readWord(bytes(text));
    const truth = {
        accu1: word(step.truth.accu1),
        pc: word(step.truth.pc),
        cell: step.truth.cell < 0 ? null : step.truth.cell,
        cellText: step.truth.cell < 0 ? null : word(step.truth.cellText),
    };
    switch (i % 3) {
    case 0:
        return truth;
    case 1:
        return {...truth, accu1: word(`0000${step.address}`)};
    default:
        return {...truth, pc: truth.pc === null ? 1 : (truth.pc + 1) % 256};
    }
}

test('every prediction is marked and every rule named as kestrix-check practice does', async () => {
    let named = 0;
    for (const file of [...sets, ...programs]) {
        await withMachine((machine) => {
            load(machine, file);
            const practice = machine.startPractice();
            practice.steps.forEach((step, i) => machine.markPractice(i, predict(machine, step, i)));
            const answers = path.join(work, 'answers.csv');
            writeFileSync(answers, machine.practiceAnswers());
            const native = check('practice', file, '--answers', answers, '--json');
            assert.deepEqual(Buffer.from(machine.practiceReport(file)), native.stdout, file);
            const report = JSON.parse(native.stdout.toString());
            assert.equal(native.status, report.score.steps_right === report.score.steps ? 0 : 1);
            named += report.rules.length;
        });
    }
    assert.ok(named > 0);
});

test('a practice leaves the machine as it was and shows each step before it', async () => {
    await withMachine((machine) => {
        load(machine, path.join(setsFolder, 'LOAD.KXP'));
        const before = [...Array(8).keys()].map((i) => latin1(machine.cell(i)));
        const practice = machine.startPractice();
        assert.deepEqual([...Array(8).keys()].map((i) => latin1(machine.cell(i))), before);
        assert.equal(latin1(machine.reg('pc')), '00000000');
        assert.equal(practice.end, 'stop');
        assert.deepEqual(practice.steps.map((s) => [s.number, s.name, s.address, s.truth.accu1]), [
            [1, 'LOAD', '0101', '00001001'],
            [2, 'LOAD', '0110', '00000011'],
            [3, 'LOAD', '0111', '00010100'],
            [4, 'STOP', '0000', '00010100'],
        ]);
        assert.deepEqual(practice.steps[1].registers.slice(0, 2), ['00000101', '00000001']);
        assert.deepEqual(practice.steps[0].cells, before);
    });
});

test('two wrong predictions by one rule name it, with its counter-example', async () => {
    await withMachine((machine) => {
        load(machine, path.join(setsFolder, 'LOAD.KXP'));
        machine.startPractice();
        const first = machine.markPractice(0, {accu1: 5, pc: 1});
        assert.deepEqual(first.right, [false, true, true, true]);
        assert.deepEqual(first.explainedBy, ['load-immediate']);
        assert.deepEqual(first.named, []);
        const second = machine.markPractice(1, {accu1: 6, pc: 2});
        assert.deepEqual(second.named, [{id: 'load-immediate', steps: [1, 2], namedAt: 2,
            counterExample: {step: 3, underRule: {accu1: '00000111', pc: '00000011', cell: -1,
                cellText: '', ending: ''}}}]);
        assert.deepEqual(second.score, {fieldsRight: 6, fields: 8, stepsRight: 0, steps: 2});
        assert.match(machine.practiceSummary(), /^Instructions right: 0 of 2\. Fields right: 6 of 8\.\nYou seem to think: LOAD puts its address part/);
        assert.equal(new TextDecoder().decode(machine.practiceAnswers()),
            'step,accu1,pc,cell,cell_text\n1,00000101,00000001,,\n2,00000110,00000010,,\n');
    });
});

test('the tables name the eight rules and the bundled sets', async () => {
    await withMachine((machine) => {
        const tables = machine.practiceTables();
        assert.deepEqual(tables.rules.map((r) => r.id), ['load-immediate', 'store-copies-back',
            'add-stores', 'pc-stays', 'jumppos-at-zero', 'sub-negative', 'mul-no-saturate',
            'jump-after-address']);
        assert.deepEqual(tables.fields, ['accu1', 'pc', 'cell', 'cell_text']);
        assert.deepEqual(tables.sets.map((s) => s.file).sort(), sets.map((f) => path.basename(f)));
        assert.equal(machine.readWord(bytes('00000101')), 5);
        assert.equal(machine.readWord(bytes('255')), 255);
        assert.equal(machine.readWord(bytes('256')), null);
    });
});
