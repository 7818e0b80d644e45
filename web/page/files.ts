// The File menu: New, Open, Save and Save As, the save question before a change is lost, a
// question before the tab closes with unsaved changes, and the last unsaved program kept in the
// page's own storage for after an accidental reload. The reader and the writer are the core's.
// Where the browser offers file access (fileaccess.ts), Open and Save As use the system's dialogs
// and Save writes back to the file; elsewhere a file chooser opens and a save is a download.

// The desktop's name of a program that has no file yet, and its file names' suffix.
const newProgramName = 'NEW';
const programSuffix = 'KXP';
const saveChangesQuestion = 'Save changes to your program?';
// Where the unsaved program waits for the next opening of the page.
const unsavedKey = 'kestrix-cpu.unsaved';

// What the File menu needs of the window: the cells into the machine, and the machine's state
// back into the cells and fields.
interface FileHost {
    takeCells(): void;
    showFields(): void;
}

// What the page's storage held as the page started: the last unsaved program's entry, and
// whether a crashed program is kept.
interface StoredAtStart {
    unsaved: string | null;
    crashKept: boolean;
}

// The page's storage may be shut off: then it holds nothing.
function readStoredAtStart(): StoredAtStart {
    let unsaved: string | null = null;
    try {
        unsaved = localStorage.getItem(unsavedKey);
    } catch {
        // nothing to restore
    }
    return {unsaved, crashKept: keptCrash() !== null};
}

interface UnsavedProgram {
    name: string;
    saveName: string;
    program: string; // the program file's bytes in base64
}

// "Save changes to your program?" titled Confirm, Yes (the default: Enter) and No (Escape);
// resolves true for Yes.
function askSaveChanges(): Promise<boolean> {
    const dialog = document.getElementById('question') as HTMLDialogElement;
    (dialog.querySelector('h2') as HTMLElement).textContent = 'Confirm';
    (dialog.querySelector('p') as HTMLElement).textContent = saveChangesQuestion;
    dialog.returnValue = '';
    return new Promise((resolve) => {
        dialog.addEventListener('close', () => resolve(dialog.returnValue === 'yes'),
            {once: true});
        dialog.showModal();
        (dialog.querySelector('button[value="yes"]') as HTMLButtonElement).focus();
    });
}

function questionDialog(): HTMLDialogElement {
    const dialog = document.createElement('dialog');
    dialog.id = 'question';
    dialog.setAttribute('aria-labelledby', 'question-title');
    const title = document.createElement('h2');
    title.id = 'question-title';
    const form = document.createElement('form');
    form.method = 'dialog';
    for (const [value, text] of [['yes', 'Yes'], ['no', 'No']]) {
        const button = document.createElement('button');
        button.value = value;
        button.textContent = text;
        form.append(button);
    }
    dialog.append(title, document.createElement('p'), form);
    return dialog;
}

function download(name: string, data: Uint8Array): void {
    const url = URL.createObjectURL(new Blob([data as Uint8Array<ArrayBuffer>], {type: 'application/octet-stream'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.click();
    // The download has taken its copy once the click has been handled.
    setTimeout(() => URL.revokeObjectURL(url), 0);
}

class ProgramFiles {
    // The desktop's file name of the program (NEW until it has one) and the name the next
    // Save As proposes; a page knows a file's name, never its folder.
    private name = newProgramName;
    private saveName = '';
    private changed = false;
    // The program's bytes when it was last new, opened or saved: a change is a difference.
    private clean: string;
    // The file the program was opened from or saved to, where the browser offers file access.
    private handle: FileSystemFileHandle | null = null;
    private readonly access = new FileAccess();
    private readonly chooser: HTMLInputElement;
    private readonly newItem: HTMLButtonElement;
    private readonly openItem: HTMLButtonElement;
    private readonly examples: ExampleMenu;
    private readonly crashedItem: HTMLButtonElement;

    constructor(private readonly machine: Machine, private readonly host: FileHost,
        menubar: HTMLElement, stored: StoredAtStart) {
        document.body.append(questionDialog());
        this.chooser = document.createElement('input');
        this.chooser.type = 'file';
        this.chooser.accept = '.KXP,.kxp';
        this.chooser.hidden = true;
        this.chooser.addEventListener('change', () => void this.chosen());
        document.body.append(this.chooser);

        const menu = new Menu(menubar, 'File1', 'File');
        this.newItem = menu.item('New1', 'New Program', () => this.newProgram());
        menu.separator('N3');
        this.openItem = menu.item('Open1', 'Open Program...', () => this.open());
        this.examples = new ExampleMenu(menu, this.openItem,
            (fileName, program) => this.openExample(fileName, program));
        this.crashedItem = menu.item('OpenCrashed1', 'Open Crashed Program',
            () => this.openCrashed());
        this.crashedItem.disabled = !stored.crashKept;
        menu.separator('N2');
        menu.item('Save1', 'Save Program', () => this.save());
        menu.item('SaveAs1', 'Save Program As ...', () => this.saveAs());

        this.clean = latin1(machine.programBytes());
        this.restore(stored.unsaved);
        window.addEventListener('beforeunload', (event) => {
            this.host.takeCells();
            this.noteCells();
            if (this.changed) {
                event.preventDefault();
                event.returnValue = '';
            }
        });
        window.addEventListener('pagehide', () => {
            this.host.takeCells();
            this.noteCells();
        });
    }

    // New and Open are out of use during a run, as on the desktop.
    setRunning(running: boolean): void {
        this.newItem.disabled = running;
        this.openItem.disabled = running;
        this.examples.setEnabled(!running);
        this.crashedItem.disabled = running || keptCrash() === null;
    }

    // The program's file name, or null while it has none (NEW).
    fileName(): string | null {
        return this.name === newProgramName ? null : this.name;
    }

    // The crash routine has saved the program: nothing left to ask.
    closeAfterCrash(): void {
        this.clear();
        this.crashedItem.disabled = keptCrash() === null;
    }

    // After the machine's cells may have changed: by the cell check, a run or a command.
    noteCells(): void {
        if (!this.changed && latin1(this.machine.programBytes()) !== this.clean) {
            this.setChanged(true);
        }
        this.remember();
    }

    private async savePrompt(): Promise<void> {
        this.host.takeCells();
        this.noteCells();
        if (this.changed && await askSaveChanges()) {
            await this.save();
        }
    }

    private clear(): void {
        for (let i = 0; i < 8; ++i) {
            this.machine.setCell(i, bytes('00000000'));
        }
        this.name = newProgramName;
        this.saveName = '';
        this.handle = null;
        this.markClean();
    }

    private async newProgram(): Promise<void> {
        await this.savePrompt();
        this.clear();
    }

    private async open(): Promise<void> {
        await this.savePrompt();
        if (this.access.available()) {
            await this.openChosen();
            return;
        }
        this.chooser.value = '';
        this.chooser.click();
    }

    // Open through the system's dialog: the file's handle is kept for Save.
    private async openChosen(): Promise<void> {
        let handle: FileSystemFileHandle | null = null;
        let file: File;
        try {
            handle = await this.access.chooseOpen();
            if (handle === null) {
                return;
            }
            file = await handle.getFile();
        } catch {
            await showMessage(applicationTitle,
                this.machine.errorReportText(`Cannot open file ${handle?.name ?? ''}`));
            return;
        }
        await this.openFile(file, handle);
    }

    private async chosen(): Promise<void> {
        const file = this.chooser.files?.[0];
        if (!file) {
            return;
        }
        await this.openFile(file, null);
    }

    private async openFile(file: File, handle: FileSystemFileHandle | null): Promise<void> {
        const tables = coreTables;
        let data: Uint8Array;
        try {
            data = new Uint8Array(
                await file.slice(0, tables.programFileCapacity + 1).arrayBuffer());
        } catch {
            await showMessage(applicationTitle,
                this.machine.errorReportText(`Cannot open file ${file.name}`));
            return;
        }
        if (!await this.readAccepted(data)) {
            return;
        }
        this.name = file.name;
        this.saveName = file.name;
        this.handle = handle;
        this.markClean();
    }

    // An example opens as a new program that Save As proposes to save under the example's name.
    private async openExample(fileName: string, program: Uint8Array): Promise<void> {
        await this.savePrompt();
        if (!await this.readAccepted(program)) {
            return;
        }
        this.name = newProgramName;
        this.saveName = fileName;
        this.handle = null;
        this.markClean();
    }

    // File > Open Crashed Program: the copy the crash routine kept, under the name it was
    // saved as.
    private async openCrashed(): Promise<void> {
        await this.savePrompt();
        const crashed = keptCrash();
        if (crashed === null || !await this.readAccepted(crashed.program)) {
            return;
        }
        this.name = crashed.name;
        this.saveName = crashed.name;
        this.handle = null;
        this.markClean();
    }

    // The file's cells into the machine, or its refusal shown; false when it was refused.
    private async readAccepted(data: Uint8Array): Promise<boolean> {
        const read = this.machine.readProgram(data);
        if ('refusal' in read) {
            if (read.refusal !== coreTables.messages.refusedVersion) {
                await showMessage(applicationTitle, this.machine.errorReportText(read.refusal));
                return false;
            }
            await showMessage(applicationTitle, read.refusal);
            // The refused file changed no cell, so this asks again when the program is still
            // unsaved.
            await this.newProgram();
            return false;
        }
        read.cells.forEach((text, i) => this.machine.setCell(i, text));
        return true;
    }

    private async save(): Promise<void> {
        // A program with a name but no file to write to (restored after a reload, or the
        // crashed copy) is saved through Save As where the browser offers file access.
        if (this.name === newProgramName || (this.handle === null && this.access.available())) {
            await this.saveAs();
            return;
        }
        this.host.takeCells();
        const data = this.machine.programBytes();
        if (this.handle === null) {
            download(this.name, data);
        } else if (!await this.written(this.handle, data)) {
            return;
        }
        this.markClean();
    }

    private async saveAs(): Promise<void> {
        // The bytes are the cells as they were when the command was given.
        this.host.takeCells();
        const name = this.saveName || `${newProgramName}.${programSuffix}`;
        const data = this.machine.programBytes();
        if (!this.access.available()) {
            download(name, data);
            this.saveName = name;
            this.name = name;
            this.markClean();
            return;
        }
        let handle: FileSystemFileHandle | null;
        try {
            handle = await this.access.chooseSave(name);
        } catch {
            await showMessage(applicationTitle, this.machine.errorReportText(`Cannot create file ${name}`));
            return;
        }
        if (handle === null || !await this.written(handle, data)) {
            return;
        }
        this.handle = handle;
        this.saveName = handle.name;
        this.name = handle.name;
        this.markClean();
    }

    // The bytes written to the file, or the desktop's error report; false when it failed.
    private async written(handle: FileSystemFileHandle, data: Uint8Array): Promise<boolean> {
        try {
            await this.access.write(handle, data);
            return true;
        } catch {
            await showMessage(applicationTitle,
                this.machine.errorReportText(`Cannot create file ${handle.name}`));
            return false;
        }
    }

    private markClean(): void {
        this.host.showFields();
        this.clean = latin1(this.machine.programBytes());
        this.setChanged(false);
        this.remember();
    }

    // The changed mark, which the page's title carries as a tab shows it: "* Kestrix : CPU".
    private setChanged(changed: boolean): void {
        this.changed = changed;
        document.title = changed ? `* ${applicationTitle}` : applicationTitle;
    }

    // The page's storage may be full or shut off; the program in the cells stays either way.
    private remember(): void {
        try {
            if (this.changed) {
                const unsaved: UnsavedProgram = {name: this.name, saveName: this.saveName,
                    program: btoa(latin1(this.machine.programBytes()))};
                localStorage.setItem(unsavedKey, JSON.stringify(unsaved));
            } else {
                localStorage.removeItem(unsavedKey);
            }
        } catch {
            // nothing kept: the tab's question before closing still guards the program
        }
    }

    private restore(kept: string | null): void {
        if (kept === null) {
            return;
        }
        let unsaved: UnsavedProgram;
        try {
            unsaved = JSON.parse(kept) as UnsavedProgram;
            if (typeof unsaved.name !== 'string' || typeof unsaved.saveName !== 'string') {
                return; // a damaged entry restores nothing
            }
            const read = this.machine.readProgram(bytes(atob(unsaved.program)));
            if (!('cells' in read)) {
                return;
            }
            read.cells.forEach((text, i) => this.machine.setCell(i, text));
        } catch {
            return; // a damaged entry restores nothing
        }
        this.name = unsaved.name;
        this.saveName = unsaved.saveName;
        this.setChanged(true);
        this.host.showFields();
    }
}

// One menu of the menu bar: its title button and a list of items that opens under it, reached
// by click, Enter, Space and the arrow keys; Escape closes it.
class Menu {
    private readonly title: HTMLButtonElement;
    private readonly list: HTMLElement;

    constructor(menubar: HTMLElement, id: string, caption: string) {
        const holder = document.createElement('div');
        holder.className = 'menu';
        this.title = document.createElement('button');
        this.title.type = 'button';
        this.title.id = id;
        this.title.textContent = caption;
        this.title.setAttribute('aria-haspopup', 'menu');
        this.title.setAttribute('aria-expanded', 'false');
        this.list = document.createElement('div');
        this.list.setAttribute('role', 'menu');
        this.list.setAttribute('aria-labelledby', id);
        this.list.hidden = true;
        holder.append(this.title, this.list);
        menubar.append(holder);

        this.title.addEventListener('click', () => this.show(this.list.hidden));
        this.title.addEventListener('keydown', (event) => {
            if (event.key === 'ArrowDown') {
                event.preventDefault();
                this.show(true);
            }
        });
        this.list.addEventListener('keydown', (event) => this.key(event));
        holder.addEventListener('focusout', (event) => {
            if (!holder.contains(event.relatedTarget as Node | null)) {
                this.show(false, false);
            }
        });
    }

    item(id: string, caption: string, command: () => unknown): HTMLButtonElement {
        const button = document.createElement('button');
        button.type = 'button';
        button.id = id;
        button.textContent = caption;
        button.setAttribute('role', 'menuitem');
        button.tabIndex = -1;
        button.addEventListener('click', () => {
            this.show(false);
            command();
        });
        this.list.append(button);
        return button;
    }

    separator(id: string): void {
        const line = document.createElement('hr');
        line.id = id;
        line.setAttribute('role', 'separator');
        this.list.append(line);
    }

    close(): void {
        this.show(false);
    }

    // The menu's own items, without those of a submenu in it.
    private items(): HTMLButtonElement[] {
        return [...this.list.querySelectorAll<HTMLButtonElement>(':scope > button:not(:disabled)')];
    }

    private show(open: boolean, moveFocus = true): void {
        this.list.hidden = !open;
        this.title.setAttribute('aria-expanded', String(open));
        if (moveFocus) {
            (open ? this.items()[0] ?? this.title : this.title).focus();
        }
    }

    private key(event: KeyboardEvent): void {
        const items = this.items();
        const at = items.indexOf(document.activeElement as HTMLButtonElement);
        if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            const step = event.key === 'ArrowDown' ? 1 : items.length - 1;
            items[(at + step) % items.length]?.focus();
        } else if (event.key === 'Escape') {
            event.preventDefault();
            this.show(false);
        }
    }
}
