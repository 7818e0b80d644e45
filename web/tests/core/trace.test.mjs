// The trace of a Run in the WebAssembly core is byte for byte kestrix-check trace's, in every
// format, for the examples and the generated programs.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {traceFormats} from '../../core.mjs';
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
