// What the web_ tests share: the core, the native checker to compare it with, and the programs:
// the examples and two hundred that scripts/generate-programs.awk writes, as a class hands in.
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';

import {loadCore, Machine} from '../../core.mjs';

function required(name) {
    const value = process.env[name];
    if (!value) {
        throw new Error(`${name} is not set: run the web_ tests through ctest`);
    }
    return value;
}

const source = required('KESTRIX_SOURCE');
const work = required('KESTRIX_WORK');
const checker = required('KESTRIX_CHECK');

export const core = await loadCore(createRequire(import.meta.url)(required('KESTRIX_CORE')));

// A fresh machine for fn, freed after it.
export async function withMachine(fn) {
    const machine = new Machine(core);
    try {
        return await fn(machine);
    } finally {
        machine.delete();
    }
}

// The native kestrix-check's stdout (bytes), stderr and exit code.
export function check(...args) {
    const done = spawnSync(checker, args, {maxBuffer: 64 * 1024 * 1024});
    if (done.error) {
        throw done.error;
    }
    return {stdout: done.stdout, stderr: done.stderr.toString(), status: done.status};
}

// Into a folder of this test file's own: node --test runs the files side by side.
function generated(count) {
    mkdirSync(work, {recursive: true});
    const dir = mkdtempSync(path.join(work, 'programs-'));
    process.on('exit', () => rmSync(dir, {recursive: true, force: true}));
    const done = spawnSync('awk', ['-v', `DIR=${dir}`, '-v', `COUNT=${count}`, '-f',
        path.join(source, 'scripts/generate-programs.awk')]);
    if (done.status !== 0) {
        throw new Error(`generate-programs.awk failed: ${done.stderr}`);
    }
    return readdirSync(dir).sort().flatMap((folder) =>
        readdirSync(path.join(dir, folder)).sort().map((name) => path.join(dir, folder, name)));
}

const examples = readdirSync(path.join(source, 'examples'))
    .filter((name) => name.endsWith('.KXP'))
    .sort()
    .map((name) => path.join(source, 'examples', name));

// Every program the comparisons run: the examples first.
export const programs = [...examples, ...generated(200)];
export const exampleNames = examples.map((file) => path.basename(file));

// The program file's cells written into the machine, as Open does; throws for a refusal.
export function load(machine, file) {
    const read = machine.readProgram(readFileSync(file));
    if (read.refusal) {
        throw new Error(`${file}: ${read.refusal}`);
    }
    read.cells.forEach((cell, i) => machine.setCell(i, cell));
}
