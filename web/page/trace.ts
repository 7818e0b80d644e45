// The Trace panel: the trace table of every Run and Step since it was last cleared, drawn from
// the core's trace in JSON, with Clear and Export. An export is the core's writer's bytes, so it
// equals kestrix-check trace of the same program. As the desktop's Trace window: a Step run's
// rows come as each instruction ends, a changed text is marked, Decimal shows each word with its
// value, the newest runs up to the core's limit are kept, and Ctrl+C copies the selected rows.

interface TraceRowData {
    step: number;
    cell: number;
    cir: string;
    instruction: string;
    registers: Record<string, {text: string; value: number | null}>;
    changed: {cell: number; old: string; new: string} | null;
}
interface TraceRunData {
    run: number;
    rows: TraceRowData[];
    summary: string;
}

// The desktop's export formats, each a download named with the suffix its file dialog gives.
const traceExports: {id: string; caption: string; format: TraceFormatName; suffix: string;
    type: string}[] = [
    {id: 'exportcsv', caption: 'Export CSV', format: 'csv', suffix: 'csv', type: 'text/csv'},
    {id: 'exportmd', caption: 'Export Markdown', format: 'markdown', suffix: 'md',
        type: 'text/markdown'},
    {id: 'exporthtml', caption: 'Export HTML', format: 'html', suffix: 'html', type: 'text/html'},
];

// Hands bytes to the browser as a downloaded file.
function downloadBytes(name: string, data: Uint8Array, type: string): void {
    const url = URL.createObjectURL(new Blob([data as Uint8Array<ArrayBuffer>], {type}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.click();
    // The download has taken the bytes by the time the page runs again.
    setTimeout(() => URL.revokeObjectURL(url), 0);
}

// The runs of the core's trace in JSON.
function traceRuns(json: Uint8Array): TraceRunData[] {
    return (JSON.parse(new TextDecoder().decode(json)) as {runs: TraceRunData[]}).runs;
}

function element<K extends keyof HTMLElementTagNameMap>(name: K, text = '',
    attributes: Record<string, string> = {}): HTMLElementTagNameMap[K] {
    const made = document.createElement(name);
    made.textContent = text;
    for (const [key, value] of Object.entries(attributes)) {
        made.setAttribute(key, value);
    }
    return made;
}

// The room a column keeps beside its text: its padding and border.
const columnPadding = 10;

// One run in the table: its rows as far as they have come, what marks their changes, and the
// table's rows drawn of it so far.
interface PanelRun {
    stepping: boolean;
    // The registers as the run found them, by register, as the trace keeps texts: the first
    // row's texts are marked against them.
    before: string[];
    rows: TraceRowData[];
    summary: string | null; // how it ended, once it has
    heading: HTMLTableRowElement;
    shown: HTMLTableRowElement[];
    end: HTMLTableRowElement | null;
}

// A column of the table: its heading, what it shows, and for a register's column the register.
interface TraceColumn {
    heading: string;
    kind: 'step' | 'cell' | 'register' | 'instruction' | 'changed';
    reg: number;
}

class TracePanel {
    private readonly panel: HTMLElement;
    private readonly body: HTMLTableSectionElement;
    private readonly commands: HTMLButtonElement[] = [];
    private readonly decimal: HTMLInputElement;
    private readonly widths: HTMLTableColElement;
    private readonly columns: TraceColumn[];
    private runs: PanelRun[] = [];
    private running = false;
    private readonly selection: TraceSelection;
    // The core's readings of a text, kept: a run repeats the same few words.
    private readonly readings = new Map<string, string>();
    private widthsSet = false;

    constructor(private readonly machine: Machine, private readonly tables: Tables,
        after: HTMLElement) {
        this.columns = this.tableColumns();
        this.panel = element('section', '', {id: 'trace', 'aria-labelledby': 'trace-title',
            tabindex: '-1'});
        this.panel.hidden = true;
        this.panel.append(element('h2', 'Trace', {id: 'trace-title'}));
        const bar = element('div', '', {class: 'commands'});
        this.decimal = element('input', '', {id: 'decimal', type: 'checkbox'});
        this.decimal.addEventListener('change', () => this.showTexts());
        const label = element('label');
        label.append(this.decimal, ' Decimal');
        bar.append(label);
        bar.append(this.command('clearbtn', 'Clear', () => this.clear()));
        for (const {id, caption, format, suffix, type} of traceExports) {
            bar.append(this.command(id, caption, () =>
                downloadBytes(`trace.${suffix}`, this.machine.trace(format), type)));
        }
        this.panel.append(bar);
        const table = element('table', '', {id: 'traceTable', role: 'grid',
            'aria-multiselectable': 'true', 'aria-readonly': 'true',
            'aria-labelledby': 'trace-title'});
        const [light, dark] = [tables.diagram.colours.traceChangeOnLight,
            tables.diagram.colours.traceChangeOnDark];
        table.style.setProperty('--changed-on-light', rgb(light));
        table.style.setProperty('--changed-on-dark', rgb(dark));
        const head = element('tr');
        for (const column of this.columns) {
            head.append(element('th', column.heading, {scope: 'col'}));
        }
        this.widths = element('colgroup');
        this.widths.append(...this.columns.map(() => element('col')));
        table.append(this.widths, element('thead'));
        (table.tHead as HTMLTableSectionElement).append(head);
        this.body = element('tbody');
        table.append(this.body);
        this.panel.append(table);
        this.selection = new TraceSelection(this.body, () => this.copiedText());
        after.after(this.panel);
        this.enableCommands();
    }

    // View > Trace: the panel shown, with a Step run's rows so far, and the focus in it.
    open(): void {
        // The columns' widths come from the core's texts, asked for once the table is seen.
        if (!this.widthsSet) {
            this.setColumnWidths();
        }
        this.panel.hidden = false;
        if (this.running) {
            this.follow(false);
        } else {
            this.draw();
        }
        this.panel.focus();
    }

    // A run begins: its heading comes, and the oldest run goes beyond the core's limit, as the
    // core lets it go from the trace it exports.
    runBegins(stepping: boolean): void {
        const before = this.tables.registers.map((_, r) =>
            latin1(this.machine.traceText(this.machine.reg(r))));
        const heading = this.acrossRow('', 'run', true);
        this.runs.push({stepping, before, rows: [], summary: null, heading, shown: [], end: null});
        while (this.runs.length > this.tables.traceRunLimit) {
            const gone = this.runs.shift() as PanelRun;
            for (const row of [gone.heading, ...gone.shown, gone.end]) {
                row?.remove();
            }
        }
        this.running = true;
        this.enableCommands();
        this.draw();
    }

    // The rows of the run going on that have ended so far: a Step run's come before each of
    // its messages.
    rowsSoFar(): void {
        this.follow(false);
    }

    // The run has ended: its last rows and the sentence of how it ended.
    runEnded(): void {
        this.follow(true);
        this.running = false;
        this.enableCommands();
    }

    // A hidden panel asks the core for nothing: a Run's cost stays that of its diagram, and
    // the panel takes what came meanwhile once it is shown (catchUp).
    private follow(ended: boolean): void {
        const run = this.runs[this.runs.length - 1];
        if (this.panel.hidden || run === undefined || run.summary !== null) {
            return;
        }
        const data = traceRuns(this.machine.latestTrace())[0];
        if (data === undefined) {
            return;
        }
        run.rows.push(...data.rows.slice(run.rows.length));
        if (ended) {
            run.summary = data.summary;
        }
        this.draw();
    }

    // The table's rows for what has come since they were last drawn. A hidden panel draws
    // nothing, which keeps a Run's cost down to its diagram until the table is looked at.
    private draw(): void {
        if (this.panel.hidden) {
            return;
        }
        this.catchUp();
        const added: HTMLTableRowElement[] = [];
        for (const run of this.runs) {
            if (!run.heading.isConnected) {
                added.push(run.heading);
            }
            for (let i = run.shown.length; i < run.rows.length; ++i) {
                const row = element('tr');
                for (let column = 0; column < this.columns.length; ++column) {
                    row.append(element('td'));
                }
                this.showRow(run, i, row);
                run.shown.push(row);
                added.push(row);
            }
            if (run.summary !== null && run.end === null) {
                run.end = this.acrossRow(run.summary, 'end', false);
                added.push(run.end);
            }
        }
        // Only the newest runs can have rows still to draw, so they all go after the others.
        this.body.append(...added);
        this.numberRuns();
        this.selection.rowsChanged();
    }

    // The rows and endings of the runs that ended while the panel was hidden, from the core's
    // trace of the runs it keeps: the same newest runs as the panel's, the last one alone when
    // only it is missing.
    private catchUp(): void {
        const ended = this.running ? this.runs.slice(0, -1) : this.runs;
        const missing = ended.findIndex((run) => run.summary === null);
        if (missing < 0) {
            return;
        }
        const lastAlone = missing === ended.length - 1 && !this.running;
        const kept = traceRuns(lastAlone ? this.machine.latestTrace() : this.machine.trace('json'));
        // The core's runs and the panel's end together.
        const offset = lastAlone ? -missing : kept.length - ended.length;
        ended.forEach((run, i) => {
            const data = kept[i + offset];
            if (run.summary === null && data !== undefined) {
                run.rows = data.rows;
                run.summary = data.summary;
            }
        });
    }

    private clear(): void {
        this.machine.clearTrace();
        this.runs = [];
        this.body.replaceChildren();
        this.selection.rowsChanged();
        this.enableCommands();
    }

    private command(id: string, caption: string, act: () => void): HTMLButtonElement {
        const button = element('button', caption, {id, type: 'button'});
        button.addEventListener('click', act);
        this.commands.push(button);
        return button;
    }

    // While a run goes on the table is the run's: nothing takes it away or writes it half done.
    private enableCommands(): void {
        for (const button of this.commands) {
            button.disabled = this.running || this.runs.length === 0;
        }
    }

    // The desktop's columns: the registers in the trace's order after the instruction.
    private tableColumns(): TraceColumn[] {
        const cir = this.tables.registers.findIndex((r) => r.key === 'cir');
        const register = (r: number): TraceColumn =>
            ({heading: this.tables.registers[r].label, kind: 'register', reg: r});
        return [{heading: 'Step', kind: 'step', reg: -1}, {heading: 'Cell', kind: 'cell', reg: -1},
            register(cir), {heading: 'Instruction', kind: 'instruction', reg: -1},
            ...this.tables.traceOrder.map(register),
            {heading: 'Cell changed', kind: 'changed', reg: -1}];
    }

    // A run's heading or how it ended: one text across the table.
    private acrossRow(text: string, className: string, heading: boolean): HTMLTableRowElement {
        const row = element('tr', '', {class: className});
        row.append(element(heading ? 'th' : 'td', text,
            {colspan: String(this.columns.length), ...(heading ? {scope: 'row'} : {})}));
        return row;
    }

    // Every run's heading says its place, as the exported tables number them.
    private numberRuns(): void {
        this.runs.forEach((run, i) => {
            (run.heading.cells[0] as HTMLElement).textContent =
                `Run ${i + 1}${run.stepping ? ' (Step)' : ''}`;
        });
    }

    // The texts again, once Decimal is switched.
    private showTexts(): void {
        this.setColumnWidths();
        for (const run of this.runs) {
            run.shown.forEach((row, i) => this.showRow(run, i, row));
        }
    }

    // Columns as wide as a word (with its value under Decimal), the heading's width at least, as
    // the desktop's: the table then lays out a new row alone, and a longer text is cut short
    // (its tooltip reads it whole).
    private setColumnWidths(): void {
        const word = this.word('00000000') + (this.decimal.checked ? '00' : '');
        const samples: Record<TraceColumn['kind'], string> = {step: '00000', cell: '0000',
            register: word, instruction: 'JUMPFULL',
            changed: latin1(this.machine.changedText(0, bytes(word), bytes(word)))};
        let total = 0;
        this.columns.forEach((column, c) => {
            const characters = Math.max(samples[column.kind].length, column.heading.length);
            (this.widths.children[c] as HTMLElement).style.width =
                `calc(${characters}ch + ${columnPadding}px)`;
            total += characters;
        });
        (this.widths.parentElement as HTMLElement).style.width =
            `calc(${total}ch + ${this.columns.length * columnPadding}px)`;
        this.widthsSet = true;
    }

    private reading(key: string, read: () => Uint8Array): string {
        let text = this.readings.get(key);
        if (text === undefined) {
            text = latin1(read());
            this.readings.set(key, text);
        }
        return text;
    }

    // A word as the table shows it: alone, or with its value under Decimal.
    private word(text: string): string {
        return this.decimal.checked
            ? this.reading(`value\u0000${text}`, () => this.machine.withValue(bytes(text)))
            : this.reading(`shown\u0000${text}`, () => this.machine.shownText(bytes(text)));
    }

    private tip(text: string, reg: number): string {
        const field = this.tables.registers[reg].field;
        return this.reading(`${field}\u0000${text}`,
            () => this.machine.wordTip(bytes(text), field));
    }

    // A register's text in row i of the run.
    private static registerText(run: PanelRun, i: number, reg: number, key: string): string {
        const data = run.rows[i];
        return key === 'cir' ? data.cir : data.registers[key].text;
    }

    // Row i's texts, each marked where it changed against the row before (the first row against
    // the registers as the run found them), with the reading its tooltip and a screen reader give.
    private showRow(run: PanelRun, i: number, row: HTMLTableRowElement): void {
        const data = run.rows[i];
        this.columns.forEach((column, c) => {
            const cell = row.cells[c] as HTMLTableCellElement;
            let text = '';
            let changed = false;
            let tip: string | null = null;
            if (column.kind === 'register') {
                const key = this.tables.registers[column.reg].key;
                const kept = TracePanel.registerText(run, i, column.reg, key);
                const earlier = i === 0 ? run.before[column.reg]
                    : TracePanel.registerText(run, i - 1, column.reg, key);
                text = this.word(kept);
                changed = kept !== earlier;
                tip = this.tip(kept, column.reg);
            } else if (column.kind === 'step') {
                text = String(data.step);
            } else if (column.kind === 'cell') {
                text = this.tables.cells[data.cell].address;
            } else if (column.kind === 'instruction') {
                text = data.instruction;
            } else if (data.changed !== null) {
                text = latin1(this.machine.changedText(data.changed.cell,
                    bytes(this.word(data.changed.old)), bytes(this.word(data.changed.new))));
                changed = true;
            }
            cell.textContent = text;
            cell.classList.toggle('changed', changed);
            const described = [...(changed ? ['changed'] : []), ...(tip === null ? [] : [tip])];
            if (described.length > 0) {
                cell.setAttribute('aria-description', described.join('\n'));
            } else {
                cell.removeAttribute('aria-description');
            }
            if (tip !== null) {
                cell.title = tip;
            }
        });
    }

    // The selected rows as a spreadsheet takes them: the headings, then one line a row, the
    // columns parted by tabs; a run's heading and how it ended are one text each.
    private copiedText(): string {
        const lines = [this.columns.map((c) => c.heading).join('\t')];
        for (const row of this.selection.selected()) {
            lines.push([...row.cells].map((cell) => cell.textContent ?? '').join('\t'));
        }
        return `${lines.join('\n')}\n`;
    }
}

// The View menu with its Trace item. Ctrl+T, the desktop's shortcut, where the browser lets the
// page have it; Alt+T everywhere.
function addViewMenu(bar: HTMLElement, trace: TracePanel): void {
    const menu = element('div', '', {id: 'View1', class: 'menu'});
    const title = element('button', 'View', {type: 'button', 'aria-haspopup': 'menu',
        'aria-expanded': 'false', 'aria-controls': 'View1-items'});
    const items = element('div', '', {id: 'View1-items', role: 'menu'});
    items.hidden = true;
    const item = element('button', 'Trace', {id: 'Trace1', type: 'button', role: 'menuitem',
        'aria-keyshortcuts': 'Control+T Alt+T'});
    item.append(element('kbd', 'Ctrl+T, Alt+T'));
    items.append(item);
    menu.append(title, items);
    bar.append(menu);
    const close = () => {
        items.hidden = true;
        title.setAttribute('aria-expanded', 'false');
    };
    title.addEventListener('click', () => {
        items.hidden = !items.hidden;
        title.setAttribute('aria-expanded', String(!items.hidden));
        if (!items.hidden) {
            item.focus();
        }
    });
    menu.addEventListener('keydown', (event) => {
        if (event.key === 'Escape' && !items.hidden) {
            close();
            title.focus();
        }
    });
    // A menu closes once the focus goes elsewhere, as a click beside it sends it.
    menu.addEventListener('focusout', (event) => {
        if (!menu.contains(event.relatedTarget as Node | null)) {
            close();
        }
    });
    item.addEventListener('click', () => {
        close();
        trace.open();
    });
    document.addEventListener('keydown', (event) => {
        if ((event.ctrlKey || event.altKey) && !event.shiftKey && event.code === 'KeyT' &&
            !(event.ctrlKey && event.altKey)) {
            event.preventDefault();
            trace.open();
        }
    });
}
