// The cells' limit and the Edit menu, as on the desktop: a cell takes at most eight characters by
// typing or pasting; over a selection the selection goes first, then only what still fits is
// inserted (nothing when eight or more remain), and a paste drops the characters a program file
// cannot hold. Edit's Copy and Paste act on the cell that had the focus before the menu took it.

const cellLimit = 8;

function heldInProgramFile(text: string): string {
    return text.replace(/[^\u0000-\u00ff]/gu, '');
}

// The selection goes, then what fits of `insertion` takes its place. The browser's own editing
// commands do it, so that Ctrl+Z takes the change back (and the browser's redo brings it again)
// and the cell tells its listeners (the tooltip) of it as typing would.
function insertLimited(cell: HTMLInputElement, insertion: string): void {
    const start = cell.selectionStart ?? cell.value.length;
    const end = cell.selectionEnd ?? start;
    const kept = cell.value.length - (end - start);
    const fitting = insertion.slice(0, Math.max(0, cellLimit - kept));
    if (fitting !== '') {
        document.execCommand('insertText', false, fitting);
    } else if (start !== end) {
        document.execCommand('delete');
    }
}

// A single-line cell pastes only the first line of a text of several lines.
function pastedText(text: string): string {
    return heldInProgramFile(text.split(/[\r\n]/u)[0] ?? '');
}

function limitCell(cell: HTMLInputElement): void {
    cell.addEventListener('beforeinput', (event) => {
        const typed = event.data;
        if (event.defaultPrevented || event.inputType !== 'insertText' || typed === null) {
            return;
        }
        const start = cell.selectionStart ?? 0;
        const end = cell.selectionEnd ?? start;
        if (cell.value.length - (end - start) + typed.length > cellLimit) {
            event.preventDefault();
            insertLimited(cell, typed); // typing past the limit, as Paste would
        }
    });
    cell.addEventListener('paste', (event) => {
        event.preventDefault();
        const text = pastedText(event.clipboardData?.getData('text/plain') ?? '');
        if (text !== '' && !cell.readOnly) {
            insertLimited(cell, text);
        }
    });
}

// The menu bar only borrows the focus, as on the desktop: a cell left for the menu bar is checked
// once the focus goes on from the menu to anything but that cell, so that Edit's commands find
// the cell's text and selection as the learner left them.
class MenuCellExits {
    private leftCell: HTMLInputElement | null = null;

    constructor(private readonly menubar: HTMLElement, onCellLeft: () => void) {
        menubar.addEventListener('focusout', (event) => {
            const next = event.relatedTarget as Node | null;
            if (this.leftCell === null || (next !== null && menubar.contains(next))) {
                return;
            }
            const left = this.leftCell;
            this.leftCell = null;
            if (next !== left) {
                onCellLeft();
            }
        });
    }

    // Whether the cell's blur goes into the menu bar: then it is not left yet.
    intoMenu(cell: HTMLInputElement, event: FocusEvent): boolean {
        const next = event.relatedTarget as Node | null;
        if (next !== null && this.menubar.contains(next)) {
            this.leftCell = cell;
            return true;
        }
        return false;
    }
}

// Edit: Copy and Paste of the focused cell. The menu takes the focus when it opens, so the cell
// that had it last is the one acted on, and it gets the focus back.
function addEditMenu(menubar: HTMLElement, cells: HTMLInputElement[]): void {
    let focusedCell: HTMLInputElement | null = null;
    document.addEventListener('focusin', (event) => {
        const target = event.target as Node;
        if (cells.includes(target as HTMLInputElement)) {
            focusedCell = target as HTMLInputElement;
        } else if (!menubar.contains(target)) {
            focusedCell = null;
        }
    });
    const menu = new Menu(menubar, 'Edit1', 'Edit');
    const copy = menu.item('Copy1', 'Copy', () => {
        const cell = focusedCell;
        if (cell === null) {
            return;
        }
        cell.focus();
        const selected = cell.value.slice(cell.selectionStart ?? 0, cell.selectionEnd ?? 0);
        if (selected !== '') {
            void navigator.clipboard.writeText(selected).catch(() => undefined);
        }
    });
    copy.setAttribute('aria-keyshortcuts', 'Control+C');
    const paste = menu.item('Paste1', 'Paste', async () => {
        const cell = focusedCell;
        if (cell === null) {
            return;
        }
        let text = '';
        try {
            text = pastedText(await navigator.clipboard.readText());
        } catch {
            // the browser keeps its clipboard from the page: Ctrl+V still pastes
        }
        cell.focus();
        if (text !== '' && !cell.readOnly) {
            insertLimited(cell, text);
        }
    });
    paste.setAttribute('aria-keyshortcuts', 'Control+V');
}
