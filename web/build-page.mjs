// Puts the page together as one file that needs nothing else: the core (its WebAssembly inside
// it), the core's JavaScript API, the page's compiled script and its styles, inlined, under a
// Content-Security-Policy that lets in nothing from elsewhere. The page's title is the core's.
//   node build-page.mjs CORE.js PAGE.js OUT.html
import {createHash} from 'node:crypto';
import {existsSync, readFileSync, readdirSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {Machine, loadCore} from './core.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [coreFile, pageFile, outFile] = process.argv.slice(2);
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

// The application's title, as the core spells it: the page's own title and its messages'.
async function coreTitle() {
    const machine = new Machine(await loadCore(createRequire(import.meta.url)(
        path.resolve(coreFile))));
    try {
        return machine.tables().applicationTitle;
    } finally {
        machine.delete();
    }
}
const title = await coreTitle();
const htmlText = (text) => text.replace(/&/gu, '&amp;').replace(/</gu, '&lt;')
    .replace(/>/gu, '&gt;');

// core.mjs is an ES module for Node; in the page its declarations share the page's one script.
const api = readFileSync(path.join(here, 'core.mjs'), 'utf8').replace(/^export /gm, '');
const examples = `const bundledExamples = ${JSON.stringify(bundledExamples())};`;
const titleConstant = `const applicationTitle = ${JSON.stringify(title)};`;
const script = [readFileSync(coreFile, 'utf8'), api, examples, titleConstant,
    readFileSync(pageFile, 'utf8')].join('\n');
const style = readFileSync(path.join(here, 'page/page.css'), 'utf8');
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
    .replaceAll('@TITLE@', () => htmlText(title)).replace('@SCRIPT@', () => script);
writeFileSync(outFile, html);
