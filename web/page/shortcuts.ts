// The desktop's keys where a browser lets a page have them: the Help menu's F1, the access keys
// of Run and Step and of the menus. Each menu item shows its keys. A key a browser keeps for
// itself (Ctrl+T opens a tab in Chromium) has another beside it, which the item shows too: the
// Trace panel's Alt+T (trace.ts).

interface Shortcut {
    keys: string;       // as the menu item shows them
    ariaKeys: string;   // as aria-keyshortcuts names them
    code: string;       // KeyboardEvent.code, whatever the keyboard's layout
    alt: boolean;
    item?: string;      // the menu item that shows the keys
    act: () => void;
}

function clickOf(selector: string): () => void {
    return () => {
        const target = document.querySelector<HTMLButtonElement>(selector);
        if (target !== null && !target.disabled) {
            target.click();
        }
    };
}

function pageShortcuts(help: HelpCommands): Shortcut[] {
    return [
        {keys: 'F1', ariaKeys: 'F1', code: 'F1', alt: false, item: 'MachineCodeReference1',
            act: () => help.reference()},
        {keys: 'Alt+R', ariaKeys: 'Alt+R', code: 'KeyR', alt: true, act: clickOf('#runbtn')},
        {keys: 'Alt+S', ariaKeys: 'Alt+S', code: 'KeyS', alt: true, act: clickOf('#stepbtn')},
        {keys: 'Alt+F', ariaKeys: 'Alt+F', code: 'KeyF', alt: true, act: clickOf('#File1')},
        {keys: 'Alt+E', ariaKeys: 'Alt+E', code: 'KeyE', alt: true, act: clickOf('#Edit1')},
        {keys: 'Alt+V', ariaKeys: 'Alt+V', code: 'KeyV', alt: true,
            act: clickOf('#View1 > button')},
        {keys: 'Alt+H', ariaKeys: 'Alt+H', code: 'KeyH', alt: true, act: clickOf('#Help1')},
    ];
}

// The Edit items' keys are the browser's own in a cell, which run the same commands.
const shownEditKeys: [string, string][] = [['Copy1', 'Ctrl+C'], ['Paste1', 'Ctrl+V']];

function showKeys(itemId: string, keys: string, ariaKeys?: string): void {
    const item = document.getElementById(itemId);
    if (item === null) {
        return;
    }
    // Shown beside the caption by the styles, so that the caption stays the item's text.
    item.dataset.keys = keys;
    if (ariaKeys !== undefined) {
        item.setAttribute('aria-keyshortcuts', ariaKeys);
    }
}

function addShortcuts(help: HelpCommands): void {
    const shortcuts = pageShortcuts(help);
    for (const shortcut of shortcuts) {
        if (shortcut.item !== undefined) {
            showKeys(shortcut.item, shortcut.keys, shortcut.ariaKeys);
        }
    }
    for (const [item, keys] of shownEditKeys) {
        showKeys(item, keys);
    }
    document.addEventListener('keydown', (event) => {
        // A modal message, question or About takes every key, as on the desktop.
        if (event.ctrlKey || event.metaKey || event.shiftKey ||
            document.querySelector('dialog:modal') !== null) {
            return;
        }
        const shortcut = shortcuts.find((s) => s.code === event.code && s.alt === event.altKey);
        if (shortcut !== undefined) {
            event.preventDefault();
            shortcut.act();
        }
    });
}
