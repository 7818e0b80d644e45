// The trace of a Run in the WebAssembly core is byte for byte kestrix-check trace's, in every
// format, for the examples and the generated programs; a Step run's rows as they come; the
// limit of runs kept; the texts of the Decimal table.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {bytes, latin1, traceFormats} from '../../core.mjs';
import {check, load, programs, withMachine} from './programs.mjs';

test('every format of every program equals kestrix-check trace', async () => {
    let compared = 0;
    for (const file of programs) {
        await withMachine((machine) => {
            load(machine, file);
            machine.run();
            for (const format of traceFormats) {
                const native = check('trace', file, '--format', format).stdout;
                assert.deepEqual(Buffer.from(machine.trace(format)), native,
                    `${file} --format ${format}`);
                ++compared;
            }
        });
    }
    assert.equal(compared, programs.length * traceFormats.length);
    assert.ok(programs.length >= 205);
});

test('a second run adds to the trace and Clear empties it', async () => {
    await withMachine((machine) => {
        load(machine, programs[0]);
        machine.run();
        machine.run();
        assert.equal(machine.traceRuns, 2);
        const text = new TextDecoder().decode(machine.trace('text'));
        assert.match(text, /^Run 1\n/);
        assert.match(text, /\nRun 2\n/);
        machine.clearTrace();
        assert.equal(machine.traceRuns, 0);
    });
});

// A Step run's rows so far, at each step message, are the first rows of kestrix-check's run;
// once it has ended, the latest run is the whole of it.
test('the latest run is the Step run going on, as far as it has come, then all of it', async () => {
    for (const file of programs.slice(0, 25)) {
        await withMachine(async (machine) => {
            load(machine, file);
            const native = JSON.parse(check('trace', file, '--format', 'json').stdout.toString())
                .runs[0];
            const latest = () => JSON.parse(new TextDecoder().decode(machine.latestTrace()))
                .runs[0];
            let step = 0;
            await machine.stepRun(async () => {
                assert.deepEqual(latest().rows, native.rows.slice(0, step), `${file} ${step}`);
                ++step;
            });
            assert.deepEqual(latest(), native, file);
        });
    }
});

test('the trace keeps the newest runs up to the limit the tables name', async () => {
    await withMachine((machine) => {
        const limit = machine.tables().traceRunLimit;
        assert.equal(limit, 100);
        load(machine, programs[0]);
        for (let i = 0; i < limit + 5; ++i) {
            machine.run();
            assert.equal(machine.traceRuns, Math.min(i + 1, limit));
        }
        const runs = JSON.parse(new TextDecoder().decode(machine.trace('json'))).runs;
        assert.deepEqual(runs.map((run) => run.run), [...Array(limit).keys()].map((i) => i + 1));
    });
});

const texts = [
    {text: '00000101', value: '00000101 (5)', kept: '00000101'},
    {text: '', value: '(empty)', kept: ''},
    {text: 'ab1', value: 'ab1', kept: 'ab1'},
    {text: '1'.repeat(300), value: null, kept: `${'1'.repeat(256)}... (300 characters)`},
];

for (const row of texts) {
    test(`the Decimal reading and the trace's keeping of "${row.text.slice(0, 12)}"`, async () => {
        await withMachine((machine) => {
            const value = latin1(machine.withValue(bytes(row.text)));
            if (row.value !== null) {
                assert.equal(value, row.value);
            }
            assert.equal(latin1(machine.traceText(bytes(row.text))), row.kept);
        });
    });
}
