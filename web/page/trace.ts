// The Trace panel: the trace table of every Run and Step since it was last cleared, drawn from
// the core's trace in JSON, with Clear and Export. An export is the core's writer's bytes, so it
// equals kestrix-check trace of the same program.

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

function element<K extends keyof HTMLElementTagNameMap>(name: K, text = '',
    attributes: Record<string, string> = {}): HTMLElementTagNameMap[K] {
    const made = document.createElement(name);
    made.textContent = text;
    for (const [key, value] of Object.entries(attributes)) {
        made.setAttribute(key, value);
    }
    return made;
}

class TracePanel {
    private readonly panel: HTMLElement;
    private readonly body: HTMLTableSectionElement;
    private readonly commands: HTMLButtonElement[] = [];
    // Whether each run since the clear was a Step run: its heading says so.
    private stepping: boolean[] = [];
    // Runs have ended since the hidden panel's table was drawn.
    private stale = false;

    constructor(private readonly machine: Machine, private readonly tables: Tables,
        after: HTMLElement) {
        this.panel = element('section', '', {id: 'trace', 'aria-labelledby': 'trace-title',
            tabindex: '-1'});
        this.panel.hidden = true;
        this.panel.append(element('h2', 'Trace', {id: 'trace-title'}));
        const bar = element('div', '', {class: 'commands'});
        bar.append(this.command('clearbtn', 'Clear', () => this.clear()));
        for (const {id, caption, format, suffix, type} of traceExports) {
            bar.append(this.command(id, caption, () =>
                downloadBytes(`trace.${suffix}`, this.machine.trace(format), type)));
        }
        this.panel.append(bar);
        const table = element('table', '', {id: 'traceTable'});
        const head = element('tr');
        for (const heading of this.headings()) {
            head.append(element('th', heading, {scope: 'col'}));
        }
        table.append(element('thead'));
        (table.tHead as HTMLTableSectionElement).append(head);
        this.body = element('tbody');
        table.append(this.body);
        this.panel.append(table);
        after.after(this.panel);
        this.stale = true; // drawn when it first opens
    }

    // View > Trace: the panel shown, and the focus in it.
    open(): void {
        if (this.stale) {
            this.show();
        }
        this.panel.hidden = false;
        this.panel.focus();
    }

    // A run has ended: the table shows it too. A hidden panel's table waits until it opens, so
    // that a long run's rows cost Run's click nothing while nobody sees them.
    runEnded(stepping: boolean): void {
        this.stepping.push(stepping);
        if (this.panel.hidden) {
            this.stale = true;
        } else {
            this.show();
        }
    }

    private clear(): void {
        this.machine.clearTrace();
        this.stepping = [];
        this.show();
    }

    private command(id: string, caption: string, act: () => void): HTMLButtonElement {
        const button = element('button', caption, {id, type: 'button'});
        button.addEventListener('click', act);
        this.commands.push(button);
        return button;
    }

    // The desktop's columns: the registers in the trace's order after the instruction.
    private headings(): string[] {
        const labels = this.tables.traceOrder.map((r) => this.tables.registers[r].label);
        const cir = this.tables.registers.find((r) => r.key === 'cir')?.label ?? '';
        return ['Step', 'Cell', cir, 'Instruction', ...labels, 'Cell changed'];
    }

    private shown(text: string): string {
        return latin1(this.machine.shownText(bytes(text)));
    }

    private show(): void {
        const runs = (JSON.parse(new TextDecoder().decode(this.machine.trace('json'))) as
            {runs: TraceRunData[]}).runs;
        const columns = this.headings().length;
        const rows: HTMLTableRowElement[] = [];
        const across = (text: string, className: string, heading: boolean) => {
            const row = element('tr', '', {class: className});
            row.append(element(heading ? 'th' : 'td', text, {colspan: String(columns)}));
            rows.push(row);
        };
        for (const [i, run] of runs.entries()) {
            across(`Run ${run.run}${this.stepping[i] ? ' (Step)' : ''}`, 'run', true);
            for (const data of run.rows) {
                const row = element('tr');
                const cells = [String(data.step), this.tables.cells[data.cell].address,
                    this.shown(data.cir), data.instruction,
                    ...this.tables.traceOrder.map((r) =>
                        this.shown(data.registers[this.tables.registers[r].key].text)),
                    data.changed === null ? '' : latin1(this.machine.changedText(
                        data.changed.cell, bytes(data.changed.old), bytes(data.changed.new)))];
                for (const text of cells) {
                    row.append(element('td', text));
                }
                rows.push(row);
            }
            across(run.summary, 'end', false);
        }
        this.body.replaceChildren(...rows);
        this.stale = false;
        for (const button of this.commands) {
            button.disabled = runs.length === 0;
        }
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
    item.append(element('kbd', 'Alt+T'));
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
