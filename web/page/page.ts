// The page's window: the diagram drawn from the core's table, the eight cells, the register
// fields, Run and Step with their messages. Every rule of the machine is the core's; this script
// draws, listens and talks to the browser. Texts from cells and the core are set as text, never
// as HTML.

const svgNamespace = 'http://www.w3.org/2000/svg';

function rgb(colour: Rgb): string {
    return `rgb(${colour[0]}, ${colour[1]}, ${colour[2]})`;
}

function svg<K extends keyof SVGElementTagNameMap>(
    name: K, attributes: Record<string, string | number>): SVGElementTagNameMap[K] {
    const element = document.createElementNS(svgNamespace, name);
    for (const [key, value] of Object.entries(attributes)) {
        element.setAttribute(key, String(value));
    }
    return element;
}

function place(element: HTMLElement, rect: Rect4): void {
    element.style.left = `${rect[0]}px`;
    element.style.top = `${rect[1]}px`;
    if (rect[2] > 0) {
        element.style.width = `${rect[2]}px`;
        element.style.height = `${rect[3]}px`;
    }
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

// The window's parts that the core's diagram table alone gives: the picture, the register
// fields, the cells and the two buttons, made while the core compiles, in a fragment that the
// page puts into its window once the core is ready, so that no frame draws them half made.
class WindowParts {
    readonly fragment = document.createDocumentFragment();
    readonly cells: HTMLInputElement[] = [];
    readonly fields = new Map<number, HTMLOutputElement>();
    readonly boxes: SVGRectElement[] = [];
    readonly runButton: HTMLButtonElement;
    readonly stepButton: HTMLButtonElement;

    constructor(private readonly tables: Tables) {
        const diagram = tables.diagram;
        const [width, height] = diagram.clientSize;
        const picture = svg('svg', {width, height, viewBox: `0 0 ${width} ${height}`});
        picture.setAttribute('aria-hidden', 'true');
        this.fragment.append(picture);
        for (const item of diagram.items) {
            this.drawItem(item, picture);
        }
        for (const cell of tables.cells) {
            const input = document.createElement('input');
            input.id = cell.key;
            input.className = 'cell';
            input.maxLength = 8;
            input.spellcheck = false;
            input.setAttribute('aria-label', `Memory cell ${cell.address}`);
            place(input, cell.rect);
            this.fragment.append(input);
            this.cells.push(input);
        }
        this.runButton = this.button('runbtn', 'Run', diagram.runButton);
        this.stepButton = this.button('stepbtn', 'Step', diagram.stepButton);
    }

    private drawItem(item: DiagramItemData, picture: SVGSVGElement): void {
        const [x, y, w, h] = item.rect;
        const colours = this.tables.diagram.colours;
        switch (item.kind) {
        case 'box': {
            // The one-pixel outline lies inside the box, on whole pixels.
            const box = svg('rect', {id: item.name, x: x + 0.5, y: y + 0.5, width: w - 1,
                height: h - 1, fill: rgb(colours.unit), stroke: rgb(colours.outline),
                'stroke-width': 1, 'shape-rendering': 'crispEdges'});
            picture.append(box);
            this.boxes.push(box);
            break;
        }
        case 'bar':
            picture.append(svg('rect', {id: item.name, x, y, width: w, height: h,
                fill: rgb(this.tables.diagram.paths[item.path].described.colour),
                'shape-rendering': 'crispEdges'}));
            break;
        case 'caption':
        case 'address': {
            const text = svg('text', {id: item.name, x, y, class: item.kind,
                fill: rgb(colours.unitText), 'dominant-baseline': 'hanging'});
            text.textContent = item.text;
            picture.append(text);
            break;
        }
        case 'field': {
            const field = document.createElement('output');
            field.id = this.tables.registers[item.reg].key;
            field.className = 'field';
            field.setAttribute('aria-label', this.tables.registers[item.reg].unit);
            place(field, item.rect);
            this.fragment.append(field);
            this.fields.set(item.reg, field);
            break;
        }
        }
    }

    private button(id: string, text: string, rect: Rect4): HTMLButtonElement {
        const button = document.createElement('button');
        button.id = id;
        button.type = 'button';
        button.textContent = text;
        place(button, rect);
        this.fragment.append(button);
        return button;
    }
}

class Page {
    private readonly tables: Tables;
    private readonly cells: HTMLInputElement[];
    private readonly fields: Map<number, HTMLOutputElement>;
    private readonly boxes: SVGRectElement[];
    private readonly runButton: HTMLButtonElement;
    private readonly stepButton: HTMLButtonElement;
    private readonly files: ProgramFiles;
    private readonly tips: FieldTips;
    private readonly trace: TracePanel;

    constructor(private readonly machine: Machine, parts: WindowParts, root: HTMLElement,
        menubar: HTMLElement, stored: StoredAtStart) {
        this.tables = coreTables;
        this.tips = new FieldTips(machine);
        ({cells: this.cells, fields: this.fields, boxes: this.boxes, runButton: this.runButton,
            stepButton: this.stepButton} = parts);
        const [width, height] = this.tables.diagram.clientSize;
        root.style.width = `${width}px`;
        root.style.height = `${height}px`;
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
        root.append(parts.fragment);
        this.runButton.addEventListener('click', () => void this.start(false));
        this.stepButton.addEventListener('click', () => void this.start(true));
        this.files = new ProgramFiles(machine, this, menubar, stored);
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
    // The core compiles in the background while the page's storage is first read and the
    // window's parts are made.
    const core = createKestrixCore();
    const stored = readStoredAtStart();
    const parts = new WindowParts(coreTables);
    const root = document.getElementById('window') as HTMLElement;
    new Page(new Machine(await core), parts, root,
        document.getElementById('menubar') as HTMLElement, stored);
    document.body.dataset.ready = 'true';
}

void startPage();
