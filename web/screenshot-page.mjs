// Draws the manual's picture of the page: kestrix-cpu.html in Debian's Chromium, headless, opened
// from disk, after the adding program of the manual has run, with the Machine Code Reference
// open beside the diagram. scripts/screenshot.sh runs it.
//   node screenshot-page.mjs PAGE.html CHROMIUM OUT.png
import {pathToFileURL} from 'node:url';

import puppeteer from 'puppeteer-core';

const [pageFile, chromium, outFile] = process.argv.slice(2);
if (!outFile) {
    console.error('usage: node screenshot-page.mjs PAGE.html CHROMIUM OUT.png');
    process.exit(2);
}
const adding = ['00000110', '00010111', '00100101', '11110000', '00000000', '00000000',
    '00000011', '00000100'];

// Root in a container has no user namespaces for Chromium's sandbox.
const browser = await puppeteer.launch({executablePath: chromium, headless: true,
    args: ['--no-sandbox', '--force-color-profile=srgb', '--hide-scrollbars']});
try {
    const page = await browser.newPage();
    await page.setViewport({width: 900, height: 720, deviceScaleFactor: 1});
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'light'}]);
    await page.goto(pathToFileURL(pageFile).href);
    await page.waitForSelector('body[data-ready="true"]');
    for (const [i, text] of adding.entries()) {
        await page.click(`#m${i}`, {clickCount: 3});
        await page.keyboard.type(text);
    }
    await page.click('#runbtn');
    await page.keyboard.press('F1');
    // The Run button keeps no focus ring in the picture.
    await page.evaluate(() => document.activeElement?.blur());
    const clip = await page.evaluate(() => {
        const right = document.querySelector('#ref').getBoundingClientRect();
        const window = document.querySelector('#window').getBoundingClientRect();
        return {x: 0, y: 0, width: Math.ceil(right.right + 8),
            height: Math.ceil(Math.max(window.bottom, right.bottom) + 8)};
    });
    await page.screenshot({path: outFile, clip});
} finally {
    await browser.close();
}
