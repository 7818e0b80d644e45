// The page's window: the diagram that the page's build drew from the core's table, the eight
// cells, the register fields, Run and Step with their messages. Every rule of the machine is the
// core's; this script draws, listens and talks to the browser. Texts from cells and the core are
// set as text, never as HTML.

function rgb(colour: Rgb): string {
    return `rgb(${colour[0]}, ${colour[1]}, ${colour[2]})`;
}

// A modal message: its title in the heading, its text, OK. Resolves once it is dismissed, by
// OK, Enter or Escape.
function showMessage(title: string, text: string): Promise<void> {
    const dialog = document.getElementById('message') as HTMLDialogElement;
    (dialog.querySelector('h2') as HTMLElement).textContent = title;
    (dialog.querySelector('p') as HTMLElement).textContent = text;
    const ok = dialog.querySelector('button') as HTMLButtonElement;
    return new Promise((resolve) => {
        dialog.addEventListener('close', () => resolve(), {once: true});
        dialog.showModal();
        ok.focus();
    });
}

class Page {
    private readonly tables: Tables;
    private readonly cells: HTMLInputElement[];
    private readonly fields = new Map<number, HTMLOutputElement>();
    private readonly boxes: SVGRectElement[] = [];
    private readonly runButton: HTMLButtonElement;
    private readonly stepButton: HTMLButtonElement;
    private readonly files: ProgramFiles;
    private readonly tips: FieldTips;
    private readonly trace: TracePanel;

    constructor(private readonly machine: Machine, root: HTMLElement, menubar: HTMLElement) {
        this.tables = coreTables;
        this.tips = new FieldTips(machine);
        // The picture, the register fields, the cells and the two buttons are the page's markup,
        // which the page's build draws from the core's diagram table (build-page.mjs).
        const part = <T extends Element>(id: string) =>
            document.getElementById(id) as unknown as T;
        for (const item of this.tables.diagram.items) {
            if (item.kind === 'box') {
                this.boxes.push(part<SVGRectElement>(item.name));
            } else if (item.kind === 'field') {
                const key = this.tables.registers[item.reg].key;
                this.fields.set(item.reg, part<HTMLOutputElement>(key));
            }
        }
        this.cells = this.tables.cells.map((cell) => part<HTMLInputElement>(cell.key));
        this.runButton = part<HTMLButtonElement>('runbtn');
        this.stepButton = part<HTMLButtonElement>('stepbtn');
        const cellExits = new MenuCellExits(menubar, () => this.checkCells());
        for (const input of this.cells) {
            // A cell holds single bytes, as a program file does: text with any other character
            // is refused whole.
            input.addEventListener('beforeinput', (event) => {
                if (event.data !== null && /[^\u0000-\u00ff]/u.test(event.data)) {
                    event.preventDefault();
                }
            });
            input.addEventListener('input', () => this.tips.show(input, input.value, 'cell'));
            input.addEventListener('blur', (event) => {
                if (!cellExits.intoMenu(input, event)) {
                    this.checkCells();
                }
            });
            input.addEventListener('keydown', (event) => {
                if (event.key === 'Enter') {
                    this.checkCells();
                }
            });
            limitCell(input);
        }
        this.showFields();
        this.runButton.addEventListener('click', () => void this.start(false));
        this.stepButton.addEventListener('click', () => void this.start(true));
        this.files = new ProgramFiles(machine, this, menubar);
        this.trace = new TracePanel(machine, this.tables, root);
        addEditMenu(menubar, this.cells);
        addViewMenu(menubar, this.trace);
        addPracticeItem(() => new PracticePanel(machine, this.tables,
            () => this.cells.map((cell) => bytes(cell.value)), root));
        placeDialogsBeside(root);
        addShortcuts(addHelpMenu(menubar, this.tables, root));
    }

    // The cells' texts into the machine, the check, and its answer back into the cells.
    private checkCells(): void {
        this.takeCells();
        this.machine.checkCells();
        this.showFields();
    }

    takeCells(): void {
        this.cells.forEach((input, i) => this.machine.setCell(i, bytes(input.value)));
    }

    showFields(): void {
        this.cells.forEach((input, i) => {
            input.value = latin1(this.machine.cell(i));
            this.tips.show(input, input.value, 'cell');
        });
        for (const [reg, field] of this.fields) {
            const text = latin1(this.machine.reg(reg));
            field.textContent = text;
            this.tips.show(field, text, this.tables.registers[reg].field);
        }
        this.files?.noteCells();
    }

    // Run or Step: the buttons disabled in the desktop's order, all back once the run is over.
    private async start(stepping: boolean): Promise<void> {
        this.takeCells();
        if (!stepping) {
            this.stepButton.disabled = true;
        }
        this.runButton.disabled = true;
        this.files.setRunning(true);
        this.trace.runBegins(stepping);
        let result: RunResultData;
        try {
            result = stepping
                ? await this.machine.stepRun(async (message) => {
                    this.showFields();
                    this.trace.rowsSoFar();
                    await showMessage(applicationTitle, latin1(message));
                })
                : this.machine.run();
        } finally {
            this.showFields();
            this.trace.runEnded();
            this.stepButton.disabled = false;
            this.runButton.disabled = false;
            this.files.setRunning(false);
        }
        const ending = this.tables.endings[result.end];
        if (ending.word === 'crash') {
            for (const box of this.boxes) {
                box.setAttribute('fill', rgb(this.tables.diagram.colours.crashed));
            }
            const where = crashSave(this.machine, this.files.fileName());
            await showMessage('Error', crashText(latin1(result.message), where));
            // The desktop closes after a crash; the page starts again on a new program, the
            // crashed one being saved already.
            this.files.closeAfterCrash();
            for (const box of this.boxes) {
                box.setAttribute('fill', rgb(this.tables.diagram.colours.unit));
            }
        } else if (ending.word === 'divzero') {
            await showMessage(applicationTitle,
                this.machine.errorReportText(latin1(result.message)));
        }
    }
}

async function startPage(): Promise<void> {
    // The core is ready as the script ends (core-pre.js): the page is made before any frame
    // draws the window half made.
    const core = await createKestrixCore();
    const root = document.getElementById('window') as HTMLElement;
    new Page(new Machine(core), root, document.getElementById('menubar') as HTMLElement);
    document.body.dataset.ready = 'true';
}

void startPage();
