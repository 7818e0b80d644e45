// A Step run waits for each step message: the cycle stands still, the machine readable, until
// the page's promise settles; its messages are kestrix-check run --steps' and it ends as Run does.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {latin1} from '../../core.mjs';
import {check, exampleNames, load, programs, withMachine} from './programs.mjs';

test('the adding program waits at each step with the machine as the step left it', async () => {
    const file = programs[exampleNames.indexOf('ADD.KXP')];
    await withMachine(async (machine) => {
        load(machine, file);
        const seen = [];
        let release;
        const finished = machine.stepRun((message) => {
            seen.push({message: latin1(message), pc: latin1(machine.reg('pc'))});
            return new Promise((resolve) => {
                release = resolve;
            });
        });
        let ended = false;
        finished.then(() => {
            ended = true;
        });
        for (let step = 1; step <= 4; ++step) {
            // Turns of the event loop go by and the run stays at this step.
            for (let turn = 0; turn < 5; ++turn) {
                await new Promise((resolve) => setImmediate(resolve));
            }
            assert.equal(seen.length, step);
            assert.equal(ended, false);
            release();
        }
        const result = await finished;
        assert.deepEqual(seen, [
            {message: 'Step 0: 0000.0110', pc: '00000000'},
            {message: 'Step 1: 0001.0111', pc: '00000001'},
            {message: 'Step 2: 0010.0101', pc: '00000010'},
            {message: 'Step 3: 1111.0000', pc: '00000011'},
        ]);
        assert.equal(result.instructions, 4);
        assert.deepEqual(result.changed, [5]);
        assert.equal(latin1(machine.cell(5)), '00000111');
    });
});

test('every example steps through the messages of kestrix-check run --steps', async () => {
    for (const [i, name] of exampleNames.entries()) {
        const file = programs[i];
        await withMachine(async (machine) => {
            load(machine, file);
            const messages = [];
            const stepped = await machine.stepRun(async (message) => {
                messages.push(latin1(message));
            });
            const native = JSON.parse(check('run', file, '--json', '--steps').stdout.toString());
            assert.deepEqual(messages, native.steps, name);
            assert.equal(stepped.instructions, native.instructions, name);
            assert.equal(stepped.jumps, native.jumps, name);
        });
    }
});
