// File access where the browser offers it, as in Chromium: Open and Save As ask the system's
// open and save dialogs, and Save writes back to the file opened or chosen.
//
// Headless Chromium shows no system dialog, and DevTools can only intercept one, which the page
// then sees closed without a choice: the first tests check that the page asks for the dialogs
// and takes a closed one as a learner's "Cancel". For the rest, a stand-in for the dialog hands
// the page files of the page's own private file system (served from a local server, as
// ./kestrix web does, since a file:// page has none): the page reads, writes and fails on them
// through the same file handles a dialog gives.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';

import {fields, launch, openMessage, openPage, typeProgram} from './browser.mjs';

const source = fileURLToPath(new URL('../../../', import.meta.url));
const addBytes = readFileSync(path.join(source, 'examples/ADD.KXP'));
const add = ['00000110', '00010111', '00100101', '11110000', '00000000', '00000000',
    '00000011', '00000100'];
const empty = Array(8).fill('00000000');
const question = {title: 'Confirm', text: 'Save changes to your program?', buttons: ['Yes', 'No'],
    modal: true};
// The program file of the adding program with cell 6 (the file's ninth line) changed.
const changedCell = '00001001';
const changedBytes = Buffer.from(addBytes.toString('latin1').split('\r\n')
    .map((line, i) => (i === 8 ? changedCell : line)).join('\r\n'), 'latin1');

let browser;
let server;
let served;
before(async () => {
    browser = await launch({fileAccess: true});
    const page = readFileSync(process.env.KESTRIX_PAGE);
    server = http.createServer((request, response) => {
        response.writeHead(200, {'content-type': 'text/html; charset=utf-8'});
        response.end(page);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    served = `http://127.0.0.1:${server.address().port}/kestrix-cpu.html`;
});
after(async () => {
    await browser.close();
    server.closeAllConnections();
    server.close();
});

async function command(page, id) {
    await page.click('#File1');
    await page.click(`#${id}`);
}

async function cells(page) {
    const shown = await fields(page);
    return [...Array(8).keys()].map((i) => shown[`m${i}`]);
}

// The system's dialogs as DevTools intercepts them: each opened dialog, without the page's own
// file chooser element, closes unanswered.
async function interceptDialogs(page) {
    const cdp = await page.createCDPSession();
    await cdp.send('Page.enable');
    await cdp.send('Page.setInterceptFileChooserDialog', {enabled: true});
    const opened = [];
    let waiting = () => {};
    cdp.on('Page.fileChooserOpened', (event) => {
        opened.push(event);
        waiting();
    });
    return {next: (count) => new Promise((resolve) => {
        waiting = () => opened.length >= count && resolve(opened[count - 1]);
        waiting();
    })};
}

// Open of an unchanged program, and the saves of a typed one, which stays unsaved.
const closedDialogs = [
    {name: 'Open', item: 'Open1', program: empty},
    {name: 'Save As', item: 'SaveAs1', program: add},
    {name: 'Save of a program without a file', item: 'Save1', program: add},
];

for (const row of closedDialogs) {
    test(`${row.name} asks the system's dialog; closed, it changes nothing`, async () => {
        const {page, errors} = await openPage(browser);
        const dialogs = await interceptDialogs(page);
        await typeProgram(page, row.program);
        await command(page, row.item);
        const dialog = await dialogs.next(1);
        assert.equal(dialog.mode, 'selectSingle');
        assert.equal(dialog.backendNodeId, undefined); // not the page's file chooser
        assert.deepEqual(await cells(page), row.program);
        assert.equal(await openMessage(page), null);
        await command(page, 'New1');
        if (row.program !== empty) {
            await page.waitForSelector('dialog[open]');
            assert.deepEqual(await openMessage(page), question);
            await page.keyboard.press('Escape');
        }
        assert.equal(await openMessage(page), null);
        assert.deepEqual(errors, []);
        await page.close();
    });
}

// Stand-ins for the system's dialogs: Open hands out the private file `open`, Save As the
// private file `save` (or closes, when it is null); each call is noted with its options.
async function standInDialogs(page, {open = 'ADD.KXP', save = 'MINE.KXP'} = {}) {
    await page.evaluate((openName, saveName) => {
        window.askedDialogs = [];
        const file = async (name) => (await navigator.storage.getDirectory())
            .getFileHandle(name, {create: true});
        window.showOpenFilePicker = async (options) => {
            window.askedDialogs.push(['open', options]);
            return [await file(openName)];
        };
        window.showSaveFilePicker = async (options) => {
            window.askedDialogs.push(['save', options]);
            if (saveName === null) {
                throw new DOMException('The user aborted a request.', 'AbortError');
            }
            return file(saveName);
        };
    }, open, save);
}

function putFile(page, name, bytes) {
    return page.evaluate(async (fileName, base64) => {
        const handle = await (await navigator.storage.getDirectory())
            .getFileHandle(fileName, {create: true});
        const stream = await handle.createWritable();
        await stream.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
        await stream.close();
    }, name, bytes.toString('base64'));
}

async function fileBytes(page, name) {
    return Buffer.from(await page.evaluate(async (fileName) => {
        const handle = await (await navigator.storage.getDirectory()).getFileHandle(fileName);
        return [...new Uint8Array(await (await handle.getFile()).arrayBuffer())];
    }, name));
}

// The file's bytes once the save under way is done and has written `expected` (the test's time
// limit ends a save that never does); a different whole file fails the comparison after it.
async function fileBecomes(page, name, expected) {
    // Saved, the page keeps no unsaved program for after a reload any more.
    await page.waitForFunction(() => localStorage.getItem('kestrix-cpu.unsaved') === null);
    for (;;) {
        // While the browser swaps the written file in, it can be neither found nor read.
        const bytes = await fileBytes(page, name).catch((error) => {
            if (/NotFoundError|NotReadableError/u.test(String(error))) {
                return null;
            }
            throw error;
        });
        if (bytes?.equals(expected)) {
            return bytes;
        }
    }
}

// Types the cells and leaves the last one, as a click beside it does: the page then keeps the
// unsaved program for after a reload, until it is saved.
async function typeUnsaved(page, cells) {
    await typeProgram(page, cells);
    await page.evaluate(() => document.activeElement.blur());
    assert.notEqual(await page.evaluate(() => localStorage.getItem('kestrix-cpu.unsaved')), null);
}

const asked = (page) => page.evaluate(() => window.askedDialogs);
const programFiles = [{description: 'Kestrix : CPU programs',
    accept: {'application/x-kestrix-program': ['.KXP', '.kxp']}}];

test('Open reads the chosen file, and Save writes the change back to it unasked', async () => {
    const {page, errors} = await openPage(browser, served);
    await putFile(page, 'ADD.KXP', addBytes);
    await standInDialogs(page);
    await command(page, 'Open1');
    await page.waitForFunction(() => document.querySelector('#m0').value === '00000110');
    assert.deepEqual(await cells(page), add);
    assert.deepEqual(await asked(page), [['open', {id: 'programs', types: programFiles}]]);
    await typeUnsaved(page, [...add.slice(0, 6), changedCell]);
    await command(page, 'Save1');
    assert.deepEqual(await fileBecomes(page, 'ADD.KXP', changedBytes), changedBytes);
    assert.equal((await asked(page)).length, 1);
    // Saved: New asks nothing.
    await command(page, 'New1');
    assert.equal(await openMessage(page), null);
    assert.deepEqual(await cells(page), empty);
    assert.deepEqual(errors, []);
    await page.close();
});

test('Save As proposes NEW.KXP, writes the chosen file, and later Saves go there', async () => {
    const {page, errors} = await openPage(browser, served);
    await standInDialogs(page);
    await typeUnsaved(page, add);
    await command(page, 'SaveAs1');
    await page.waitForFunction(() => window.askedDialogs.length === 1);
    assert.deepEqual(await asked(page), [['save', {id: 'programs', suggestedName: 'NEW.KXP',
        types: programFiles}]]);
    assert.deepEqual(await fileBecomes(page, 'MINE.KXP', addBytes), addBytes);
    await typeUnsaved(page, [...add.slice(0, 6), changedCell]);
    await command(page, 'Save1');
    assert.deepEqual(await fileBecomes(page, 'MINE.KXP', changedBytes), changedBytes);
    assert.equal((await asked(page)).length, 1);
    // Save As again proposes the file's own name.
    await command(page, 'SaveAs1');
    await page.waitForFunction(() => window.askedDialogs.length === 2);
    assert.equal((await asked(page))[1][1].suggestedName, 'MINE.KXP');
    assert.deepEqual(errors, []);
    await page.close();
});

test('a save to a file another writer holds shows the desktop\'s error, and the program stays ' +
    'unsaved', async () => {
    const {page, errors} = await openPage(browser, served);
    // Another writer holds the file alone, as another program can hold a learner's file.
    await page.evaluate(async () => {
        const handle = await (await navigator.storage.getDirectory())
            .getFileHandle('MINE.KXP', {create: true});
        window.otherWriter = await handle.createWritable({mode: 'exclusive'});
    });
    await standInDialogs(page);
    await typeProgram(page, add);
    await command(page, 'SaveAs1');
    await page.waitForSelector('dialog[open]');
    assert.deepEqual(await openMessage(page), {title: 'Kestrix : CPU',
        text: 'Cannot create file MINE.KXP.', buttons: ['OK'], modal: true});
    await page.keyboard.press('Enter');
    await command(page, 'New1');
    await page.waitForSelector('dialog[open]');
    assert.deepEqual(await openMessage(page), question);
    await page.keyboard.press('Escape');
    assert.deepEqual(errors, []);
    await page.close();
});
