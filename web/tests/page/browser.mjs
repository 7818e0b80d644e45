// What the page tests share: Debian's Chromium, headless, with the page opened from file:// as a
// learner opens it from a USB stick, and the keys and clicks a learner uses.
import {mkdtempSync, readFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import puppeteer from 'puppeteer-core';

function required(name) {
    const value = process.env[name];
    if (!value) {
        throw new Error(`${name} is not set: run the web_ tests through ctest`);
    }
    return value;
}

export const pageUrl = pathToFileURL(required('KESTRIX_PAGE')).href;

// A fresh tab on the page (from file:// unless another address is given), drawn and ready;
// requests and console messages are kept. Each tab has a browser context of its own, so that no
// program kept in the page's storage by one test comes back in the next.
export async function openPage(browser, url = pageUrl) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.once('close', () => void context.close());
    const requests = [];
    const errors = [];
    page.on('request', (request) => requests.push(request.url()));
    page.on('console', (message) => {
        if (message.type() === 'error' || message.type() === 'warning') {
            errors.push(message.text());
        }
    });
    page.on('pageerror', (error) => errors.push(error.message));
    await page.setViewport({width: 480, height: 360});
    await page.goto(url);
    await page.waitForSelector('body[data-ready="true"]');
    return {page, requests, errors};
}

// Chromium, by default without the File System Access API's pickers, as a browser that offers
// no file access (Firefox, Safari) runs the page: Open is a file chooser and a save a download.
// With fileAccess, Chromium as it comes (fileaccess.test.mjs).
export function launch({fileAccess = false} = {}) {
    // Root in a container has no user namespaces for Chromium's sandbox.
    const args = ['--no-sandbox'];
    if (!fileAccess) {
        args.push('--disable-blink-features=FileSystemAccessLocal');
    }
    return puppeteer.launch({executablePath: required('KESTRIX_CHROMIUM'), headless: true, args});
}

// Types a program into the cells as a learner does: click a cell, select its text, type over it.
export async function typeProgram(page, cells) {
    for (const [i, text] of cells.entries()) {
        await page.click(`#m${i}`, {clickCount: 3});
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyA');
        await page.keyboard.up('Control');
        await page.keyboard.type(text);
    }
}

export function fields(page) {
    return page.$$eval('#window .field, #window .cell',
        (elements) => Object.fromEntries(elements.map((e) => [e.id, e.value ?? e.textContent])));
}

// The open message: its heading and text, or null when none is open.
export function openMessage(page) {
    return page.evaluate(() => {
        const dialog = document.querySelector('dialog[open]');
        return dialog && {title: dialog.querySelector('h2').textContent,
            text: dialog.querySelector('p').textContent,
            buttons: [...dialog.querySelectorAll('button')].map((b) => b.textContent),
            modal: dialog.matches(':modal')};
    });
}

// Every download the page's browser context begins, in order, each kept under its own id in a
// fresh folder per test.
export async function watchDownloads(cdp, page) {
    const folder = mkdtempSync(path.join(tmpdir(), 'kestrix-downloads-'));
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allowAndName',
        downloadPath: folder, browserContextId: page.browserContext().id, eventsEnabled: true});
    const begun = [];
    const completed = new Set();
    let waiting = () => {};
    cdp.on('Browser.downloadWillBegin', (event) => {
        begun.push(event);
        waiting();
    });
    cdp.on('Browser.downloadProgress', (event) => {
        if (event.state === 'completed') {
            completed.add(event.guid);
            waiting();
        }
    });
    let taken = 0;
    return {
        // The next download's name and bytes, once it is complete.
        async next() {
            const index = taken++;
            await new Promise((resolve) => {
                waiting = () => {
                    if (begun.length > index && completed.has(begun[index].guid)) {
                        resolve();
                    }
                };
                waiting();
            });
            const {guid, suggestedFilename} = begun[index];
            return {name: suggestedFilename, bytes: readFileSync(path.join(folder, guid)), index};
        },
    };
}
