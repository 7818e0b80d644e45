// The Help menu as a learner uses it: the Machine Code Reference beside the diagram by F1 or the
// menu, the manual inside the page, About with Enter and Escape as on the desktop, axe-core's
// rules with each of them open; and the desktop's keys, with Alt+T beside the Ctrl+T a browser
// keeps for a new tab.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {after, before, test} from 'node:test';

import {fields, launch, openMessage, openPage, typeProgram} from './browser.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
    'utf8');

// The desktop's reference sheet, top to bottom.
const reference = [
    ['0000xxxx', 'Load ACCU1 with contents of MS location with address xxxx.'],
    ['0010xxxx', 'Store contents of ACCU1 in MS location with address xxxx.'],
    ['0001xxxx', 'Load ACCU2 with contents of MS location with address xxxx, and add it to ' +
        'contents of ACCU1.'],
    ['0011xxxx', 'Load ACCU2 with contents of MS location with address xxxx, and subtract it ' +
        'from contents of ACCU1.'],
    ['0100xxxx', 'Load ACCU2 with contents of MS location with address xxxx, and multiply the ' +
        'contents of ACCU1 by the contents of ACCU2.'],
    ['0101xxxx', 'Load ACCU2 with contents of MS location with address xxxx, and divide the ' +
        'contents of ACCU1 by the contents of ACCU2.'],
    ['1001xxxx', 'Jump unconditionally to MS location with address xxxx, and continue ' +
        'processing from there.'],
    ['1010xxxx', 'Jump to MS location with address xxxx if contents of ACCU1 equal 0.'],
    ['1011xxxx', 'Jump to MS location with address xxxx if contents of ACCU1 are greater than 0.'],
    ['1100xxxx', 'Jump to MS location with address xxxx if contents of ACCU1 equal 255.'],
    ['1111xxxx', 'Stop processing (end of program). Without this command the CPU will execute ' +
        'all commands (or data) until it reaches the end of MS, or the CPU will crash if you ' +
        'have looped your code.'],
];
const adding = ['00000110', '00010111', '00100101', '11110000', '00000000', '00000000',
    '00000011', '00000100'];

let browser;
before(async () => {
    browser = await launch();
});
after(() => browser.close());

async function press(page, keys) {
    const parts = keys.split('+');
    const key = parts.pop();
    for (const modifier of parts) {
        await page.keyboard.down(modifier);
    }
    await page.keyboard.press(key);
    for (const modifier of parts.reverse()) {
        await page.keyboard.up(modifier);
    }
}

async function help(page, id) {
    await page.click('#Help1');
    await page.click(`#${id}`);
}

function dialogState(page, id) {
    return page.$eval(`#${id}`, (dialog) => ({open: dialog.open, modal: dialog.matches(':modal'),
        title: dialog.querySelector('h2').textContent,
        focused: dialog.contains(document.activeElement)}));
}

test('the Help menu has the desktop\'s items, F1 shown beside the reference', async () => {
    const {page, errors} = await openPage(browser);
    assert.deepEqual(await page.$$eval('#menubar > .menu > button',
        (titles) => titles.map((t) => t.textContent)), ['File', 'Edit', 'View', 'Help']);
    await page.click('#Help1');
    const items = await page.$$eval('#Help1 + [role="menu"] > *', (list) => list.map((e) =>
        [e.id, e.textContent, e.getAttribute('role'), e.dataset.keys ?? null,
            e.getAttribute('aria-keyshortcuts')]));
    assert.deepEqual(items, [
        ['MachineCodeReference1', 'Machine Code Reference', 'menuitem', 'F1', 'F1'],
        ['OnlineManual1', 'Online Manual', 'menuitem', null, null],
        ['N4', '', 'separator', null, null],
        ['About1', 'About', 'menuitem', null, null],
    ]);
    // What the learner reads in the menu: the caption and the keys beside it.
    assert.equal(await page.$eval('#MachineCodeReference1',
        (e) => getComputedStyle(e, '::after').content), '"F1"');
    assert.deepEqual(errors, []);
    await page.close();
});

const referenceOpenings = [
    {name: 'F1', open: (page) => press(page, 'F1')},
    {name: 'the Help menu', open: (page) => help(page, 'MachineCodeReference1')},
    {name: 'the keyboard through the menu', open: async (page) => {
        await press(page, 'Alt+H');
        await page.keyboard.press('Enter');
    }},
];

for (const row of referenceOpenings) {
    test(`the reference opens by ${row.name} beside the diagram, and the cells stay usable`,
        async () => {
            const {page, errors} = await openPage(browser);
            await row.open(page);
            assert.deepEqual(await dialogState(page, 'ref'), {open: true, modal: false,
                title: 'Machine Code Reference', focused: true});
            assert.deepEqual(await page.$$eval('#ref th', (list) => list.map((e) => e.textContent)),
                ['Command', 'Meaning']);
            assert.deepEqual(await page.$$eval('#ref tbody tr', (rows) => rows.map((r) =>
                [...r.cells].map((c) => c.textContent))), reference);
            const [sheet, window] = await page.evaluate(() => ['#ref', '#window'].map((s) => {
                const box = document.querySelector(s).getBoundingClientRect();
                return {left: box.left, right: box.right, top: box.top};
            }));
            assert.ok(sheet.left >= window.right, 'the sheet leaves the diagram in view');
            assert.equal(sheet.top, window.top);
            // Not modal: the learner types on with the sheet open.
            await typeProgram(page, ['00000111']);
            assert.equal((await fields(page)).m0, '00000111');
            // Asked again, the one sheet takes the focus.
            await press(page, 'F1');
            assert.equal(await page.$$eval('dialog#ref', (list) => list.length), 1);
            assert.equal((await dialogState(page, 'ref')).focused, true);
            await page.keyboard.press('Escape');
            assert.equal((await dialogState(page, 'ref')).open, false);
            await press(page, 'F1');
            await page.click('#ref-close');
            assert.equal((await dialogState(page, 'ref')).open, false);
            assert.deepEqual(errors, []);
            await page.close();
        });
}

test('the manual opens inside the page, its contents links stay in it, and Escape closes it',
    async () => {
        const {page, errors, requests} = await openPage(browser);
        await help(page, 'OnlineManual1');
        assert.deepEqual(await dialogState(page, 'manual'), {open: true, modal: true,
            title: 'Kestrix : CPU - Manual', focused: true});
        const manual = await page.$eval('#manual .manual', (root) => {
            return {heading: root.querySelector('h1').textContent,
                sections: [...root.querySelectorAll('h2[id]')].map((h) => h.id),
                pictures: [...root.querySelectorAll('img')].map((img) =>
                    img.complete && img.naturalWidth > 0 && img.alt !== '')};
        });
        assert.equal(manual.heading, 'Kestrix : CPU');
        assert.ok(manual.sections.includes('manual-crash') &&
            manual.sections.includes('manual-page'));
        assert.ok(manual.pictures.length >= 3);
        assert.deepEqual(manual.pictures, manual.pictures.map(() => true));
        // A click on the contents' "When the processor crashes" shows that section.
        await page.click('#manual a[href="#manual-crash"]');
        const offset = await page.$eval('#manual .manual', (holder) => {
            const section = document.getElementById('manual-crash').getBoundingClientRect();
            return Math.round(section.top - holder.getBoundingClientRect().top);
        });
        assert.equal(offset, 0);
        assert.equal(await page.evaluate(() => location.hash), '');
        await page.keyboard.press('Escape');
        assert.equal((await dialogState(page, 'manual')).open, false);
        assert.deepEqual(requests.filter((url) => !url.startsWith('file:') &&
            !url.startsWith('data:')), []);
        assert.deepEqual(errors, []);
        await page.close();
    });

test('About shows the desktop\'s texts; Enter and Alt+O close it, Escape does not', async () => {
    const {page, errors} = await openPage(browser);
    await help(page, 'About1');
    assert.deepEqual(await dialogState(page, 'about'), {open: true, modal: true,
        title: 'About Kestrix : CPU', focused: true});
    assert.deepEqual(await page.$eval('#about', (dialog) => ({
        product: [...dialog.querySelectorAll('.product span')].map((e) => e.textContent),
        notice: dialog.querySelector('#Label3').textContent,
        description: dialog.querySelector('#about-licence').textContent,
        links: dialog.querySelectorAll('a').length,
        button: document.activeElement.id,
        buttonText: document.activeElement.textContent,
        icon: dialog.querySelector('img').naturalWidth > 0,
    })), {product: ['Kestrix', 'CPU'], notice: 'Kestrix : CPU contributors',
        description: 'Kestrix : CPU is free software under the MIT licence.', links: 0,
        button: 'Button1', buttonText: 'OK', icon: true});
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    assert.equal((await dialogState(page, 'about')).open, true);
    await page.keyboard.press('Enter');
    assert.equal((await dialogState(page, 'about')).open, false);
    assert.equal(await openMessage(page), null);
    await help(page, 'About1');
    await press(page, 'Alt+O');
    assert.equal((await dialogState(page, 'about')).open, false);
    assert.deepEqual(errors, []);
    await page.close();
});

const helpOpen = [
    {name: 'the reference', id: 'MachineCodeReference1'},
    {name: 'the manual', id: 'OnlineManual1'},
    {name: 'About', id: 'About1'},
];

// Each of them under both colour schemes.
const axeStates = ['light', 'dark'].flatMap((scheme) => helpOpen.map((row) => ({...row, scheme})));

for (const row of axeStates) {
    test(`axe-core finds no violation with ${row.name} open, ${row.scheme} scheme`, async () => {
        const {page} = await openPage(browser);
        await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: row.scheme}]);
        await help(page, row.id);
        await page.evaluate(axeSource);
        const found = await page.evaluate(async () => (await window.axe.run(document)).violations);
        assert.deepEqual(found.map((v) => ({rule: v.id,
            nodes: v.nodes.map((n) => n.target.join(' '))})), []);
        await page.close();
    });
}

// The desktop's keys and what a learner sees them do. Ctrl+T opens a new tab in Chromium and
// never reaches a page there: Alt+T stands beside it, and the menu shows both.
const shortcuts = [
    {keys: 'F1', sees: (page) => page.$eval('#ref', (e) => e.open), expected: true},
    {keys: 'Alt+T', sees: (page) => page.$eval('#trace', (e) => !e.hidden), expected: true},
    {keys: 'Alt+R', program: adding, sees: async (page) => (await fields(page)).accu1,
        expected: '00000111'},
    {keys: 'Alt+S', program: adding, sees: async (page) => {
        await page.waitForSelector('dialog[open]');
        return (await openMessage(page)).title;
    }, expected: 'Kestrix : CPU'},
    {keys: 'Alt+F', sees: (page) => page.evaluate(() => document.activeElement.id),
        expected: 'New1'},
    {keys: 'Alt+E', sees: (page) => page.evaluate(() => document.activeElement.id),
        expected: 'Copy1'},
    {keys: 'Alt+V', sees: (page) => page.evaluate(() => document.activeElement.id),
        expected: 'Trace1'},
    {keys: 'Alt+H', sees: (page) => page.evaluate(() => document.activeElement.id),
        expected: 'MachineCodeReference1'},
];

for (const row of shortcuts) {
    test(`${row.keys} does what it does on the desktop`, async () => {
        const {page, errors} = await openPage(browser);
        if (row.program) {
            await typeProgram(page, row.program);
        }
        await press(page, row.keys);
        assert.deepEqual(await row.sees(page), row.expected);
        assert.deepEqual(errors, []);
        await page.close();
    });
}

test('the menus show the desktop\'s keys and the page\'s alternative to a browser\'s own',
    async () => {
        const {page} = await openPage(browser);
        const shown = await page.$$eval('#Copy1, #Paste1, #Trace1', (items) => items.map((e) =>
            [e.id, e.dataset.keys ?? e.querySelector('kbd')?.textContent,
                e.getAttribute('aria-keyshortcuts')]));
        assert.deepEqual(shown, [['Copy1', 'Ctrl+C', 'Control+C'], ['Paste1', 'Ctrl+V',
            'Control+V'], ['Trace1', 'Ctrl+T, Alt+T', 'Control+T Alt+T']]);
        await page.close();
    });

test('no shortcut acts while a message is open', async () => {
    const {page} = await openPage(browser);
    await typeProgram(page, adding);
    await page.click('#stepbtn');
    await page.waitForSelector('dialog[open]');
    for (const keys of ['F1', 'Alt+R', 'Alt+H']) {
        await press(page, keys);
    }
    assert.equal(await page.$('#ref[open]'), null);
    assert.equal(await page.$eval('#Help1', (e) => e.getAttribute('aria-expanded')), 'false');
    assert.equal((await openMessage(page)).title, 'Kestrix : CPU');
    await page.close();
});
