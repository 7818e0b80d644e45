// Puts the page together as one file that needs nothing else: the core (its WebAssembly inside
// it), the core's JavaScript API, the page's compiled script and its styles, inlined, under a
// Content-Security-Policy that lets in nothing from elsewhere. The page's title is the core's.
//   node build-page.mjs CORE.js PAGE.js OUT.html [MAKER-NOTICE [MAKER-SITE]]
import {createHash} from 'node:crypto';
import {existsSync, readFileSync, readdirSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {Machine, latin1, loadCore} from './core.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [coreFile, pageFile, outFile, makerNotice = 'Kestrix : CPU contributors', makerSite = '']
    = process.argv.slice(2);
if (!outFile) {
    console.error('usage: node build-page.mjs CORE.js PAGE.js OUT.html');
    process.exit(2);
}

// The bundled examples for File > Open Example: each program file's bytes, titled by the title
// line of its task file as the window's build does (else by its name), in the window's order.
function bundledExamples() {
    const folder = path.join(here, '../examples');
    const examples = readdirSync(folder).filter((file) => file.endsWith('.KXP')).sort()
        .map((file) => {
            const name = file.slice(0, -'.KXP'.length);
            let title = name;
            const task = path.join(folder, `${name}.toml`);
            if (existsSync(task)) {
                const line = readFileSync(task, 'utf8').split('\n')
                    .find((text) => /^title *= *"/u.test(text));
                if (line !== undefined) {
                    const plain = /^title *= *"([^"\\]*)" *$/u.exec(line);
                    if (!plain) {
                        throw new Error(
                            `${task}: write the title as a plain string on a line of its own`);
                    }
                    title = plain[1];
                }
            }
            return {name, title, program: readFileSync(path.join(folder, file)).toString('base64')};
        });
    // By title without regard to case, as the window sorts them; a stable sort keeps equal
    // titles in the order of their names.
    const key = (example) => example.title.toLowerCase();
    return examples.sort((a, b) => (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0));
}

// The core's tables (the diagram, the names, endings and messages, the practice's rules and
// sets), which the page draws from without asking its core for them as it starts; the
// application's title, as the core spells it, is the page's own title and its messages'. With
// them, the core's readings of the texts a new machine's cells and fields show, the tooltips the
// page starts with: [field, text, reading].
async function coreTables() {
    const machine = new Machine(await loadCore(createRequire(import.meta.url)(
        path.resolve(coreFile))));
    try {
        const tables = machine.tables();
        const shown = [...Array.from({length: tables.cells.length}, (_, i) =>
            ['cell', machine.cell(i)]),
        ...tables.registers.map(({field}, r) => [field, machine.reg(r)])];
        const readings = new Map(shown.map(([field, text]) => [`${field}\u0000${latin1(text)}`,
            [field, latin1(text), latin1(machine.wordTip(text, field))]]));
        return {tables, practice: machine.practiceTables(), readings: [...readings.values()]};
    } finally {
        machine.delete();
    }
}
const tables = await coreTables();
const title = tables.tables.applicationTitle;
const htmlText = (text) => text.replace(/&/gu, '&amp;').replace(/</gu, '&lt;')
    .replace(/>/gu, '&gt;');

// The bundled practice sets for View > Practice: each program file's bytes by its name; the
// core's list of sets gives their order and titles.
function bundledPracticeSets() {
    const folder = path.join(here, '../examples/practice');
    return Object.fromEntries(readdirSync(folder).filter((file) => file.endsWith('.KXP')).sort()
        .map((file) => [file, readFileSync(path.join(folder, file)).toString('base64')]));
}

// Help's content: the manual's styles and body, the application's icon and the build's maker.
// The page shows the manual inside itself, so its ids and links gain a prefix, and its rules
// apply within its own block alone (the body's rule to the block itself).
const manualPrefix = 'manual-';
function scopedManualStyle(style) {
    if (style.includes('@') || style.includes('/*')) {
        throw new Error(
            'docs/kestrixh.html: the page scopes plain rules alone, without @ or comments');
    }
    const rules = style.split('}').filter((rule) => rule.trim() !== '').map((rule) => {
        const [selectors, declarations] = rule.split('{');
        const scoped = selectors.split(',').map((selector) => selector.trim())
            .map((selector) => (selector === 'body' ? '.manual-body' : `.manual-body ${selector}`));
        return `${scoped.join(', ')} {${declarations}}`;
    });
    // The page's own rules for its dialogs' headings and its small type stop at the manual,
    // which reads at the browser's sizes as on its own; its pictures fit its width.
    return [...rules, '.manual-body { font-size: 1rem; }',
        '.manual-body h1 { font-size: 2em; margin: .67em 0; }',
        '.manual-body h2 { font-size: 1.5em; margin: 2em 0 .83em; }',
        '.manual-body h3 { font-size: 1.17em; margin: 1.5em 0 1em; }',
        '.manual-body img { max-width: 100%; height: auto; }'].join('\n');
}
function helpContent() {
    const manual = readFileSync(path.join(here, '../docs/kestrixh.html'), 'utf8');
    const style = /<style>([^]*?)<\/style>/u.exec(manual);
    const body = /<body>([^]*)<\/body>/u.exec(manual);
    if (!style || !body) {
        throw new Error('docs/kestrixh.html: no <style> or no <body>');
    }
    // The page's policy lets in no style attribute: the pictures' sizing is in the styles.
    const manualBody = body[1].replace(/ style="max-width: 100%; height: auto"/gu, '')
        .replace(/ id="/gu, ` id="${manualPrefix}`)
        .replace(/ href="#/gu, ` href="#${manualPrefix}`);
    if (/<[^>]* style=/u.test(manualBody) || /<\/?script/iu.test(manualBody)) {
        throw new Error('docs/kestrixh.html: a style attribute or script the page cannot show');
    }
    const icon = readFileSync(path.join(here, '../ui/resources/kestrix-cpu.svg'))
        .toString('base64');
    return {manualStyle: scopedManualStyle(style[1]), manualBody,
        icon: `data:image/svg+xml;base64,${icon}`, makerNotice, makerSite};
}
const help = helpContent();

// The core's WebAssembly and the manual are data blocks of the page (scripts of a type no
// browser runs), which the browser reads as text alone: as strings in the page's script its
// compiler would go through every byte of them first. The core takes its WebAssembly from its
// block (core-pre.js), the manual is made from its block when it is first opened (help.ts).
const inlinedWasm = /"data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)"/gu;
const coreText = readFileSync(coreFile, 'utf8');
const wasms = [...coreText.matchAll(inlinedWasm)];
if (wasms.length !== 1) {
    throw new Error(`${coreFile}: ${wasms.length} inlined WebAssembly modules, not one`);
}
const core = coreText.replace(inlinedWasm, '"data:application/octet-stream;base64,"');
const dataBlock = (id, type, text) => `<script id="${id}" type="${type}">${text}</script>\n`;
const data = dataBlock('kestrix-core-wasm', 'application/wasm;base64', wasms[0][1]) +
    dataBlock('kestrix-manual', 'text/html', help.manualBody);

// core.mjs is an ES module for Node; in the page its declarations share the page's one script.
const api = readFileSync(path.join(here, 'core.mjs'), 'utf8').replace(/^export /gm, '');
// As JSON in a script, "</" is written "<\/" so that no text closes the script early.
const constant = (name, value) =>
    `const ${name} = ${JSON.stringify(value).replace(/<\//gu, '<\\/')};`;
const examples = [constant('bundledExamples', bundledExamples()), constant('helpContent',
    {icon: help.icon, makerNotice, makerSite}),
constant('bundledPracticeSets', bundledPracticeSets()), constant('coreTables', tables.tables),
constant('corePracticeTables', tables.practice),
constant('coreStartReadings', tables.readings)].join('\n');
const titleConstant = `const applicationTitle = ${JSON.stringify(title)};`;
const script = [core, api, examples, titleConstant, readFileSync(pageFile, 'utf8')].join('\n');
// The manual's styles join the page's.
const style = `${readFileSync(path.join(here, 'page/page.css'), 'utf8')}\n${help.manualStyle}\n`;
if (script.includes('</script') || style.includes('</style')) {
    throw new Error('a script or style holds its own closing tag');
}
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
// The WebAssembly is compiled from the script's own bytes ('wasm-unsafe-eval'); nothing is
// fetched, framed or sent.
const policy = [
    "default-src 'none'",
    `script-src ${hash(script)} 'wasm-unsafe-eval'`,
    `style-src ${hash(style)}`,
    "img-src data:",
    "form-action 'none'",
    "base-uri 'none'",
].join('; ');
const template = readFileSync(path.join(here, 'page/kestrix-cpu.html'), 'utf8');
const html = template.replace('@POLICY@', () => policy).replace('@STYLE@', () => style)
    .replaceAll('@TITLE@', () => htmlText(title)).replace('@DATA@', () => data)
    .replace('@SCRIPT@', () => script);
writeFileSync(outFile, html);
