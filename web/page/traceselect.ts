// The Trace table's rows as the desktop's view selects them: a click selects a row, Shift+click
// the rows from the last one clicked, Ctrl+click adds or takes away one; the arrows, Home and
// End move the current row (with Shift selecting on from where the selection began, with Ctrl
// leaving the selection), Space selects the current row, Ctrl+Space adds or takes it away and
// Ctrl+A selects every row. Ctrl+C copies the selected rows; with none selected it is the
// browser's own copy.

class TraceSelection {
    private current: HTMLTableRowElement | null = null;
    private anchor: HTMLTableRowElement | null = null;

    constructor(private readonly body: HTMLTableSectionElement,
        private readonly copiedText: () => string) {
        body.addEventListener('click', (event) => {
            const row = (event.target as Element).closest('tr');
            if (row !== null && row.parentElement === body) {
                this.choose(row, event.shiftKey, event.ctrlKey || event.metaKey);
            }
        });
        body.addEventListener('keydown', (event) => this.key(event));
        document.addEventListener('copy', (event) => {
            const focus = document.activeElement;
            const selected = this.selected();
            if (focus === null || !body.contains(focus) || selected.length === 0) {
                return;
            }
            event.preventDefault();
            event.clipboardData?.setData('text/plain', this.copiedText());
        });
    }

    // The selected rows in the table's order.
    selected(): HTMLTableRowElement[] {
        return this.rows().filter((row) => row.getAttribute('aria-selected') === 'true');
    }

    // Rows have come or gone: the new ones unselected, and the newest current when the current
    // one went (or there was none), as the desktop's view starts from the newest row.
    rowsChanged(): void {
        const rows = this.rows();
        for (const row of rows) {
            if (!row.hasAttribute('aria-selected')) {
                row.setAttribute('aria-selected', 'false');
                row.tabIndex = -1;
            }
        }
        if (this.anchor !== null && !this.body.contains(this.anchor)) {
            this.anchor = null;
        }
        if (this.current === null || !this.body.contains(this.current)) {
            this.setCurrent(rows[rows.length - 1] ?? null, false);
        }
    }

    private rows(): HTMLTableRowElement[] {
        return [...this.body.rows];
    }

    private setCurrent(row: HTMLTableRowElement | null, focus: boolean): void {
        if (this.current !== null && this.current !== row) {
            this.current.tabIndex = -1;
        }
        this.current = row;
        if (row !== null) {
            row.tabIndex = 0;
            if (focus) {
                row.focus();
            }
        }
    }

    private select(rows: HTMLTableRowElement[]): void {
        const chosen = new Set(rows);
        for (const row of this.rows()) {
            row.setAttribute('aria-selected', String(chosen.has(row)));
        }
    }

    // The row clicked or reached: alone, the rows from the anchor to it, or itself added or
    // taken away.
    private choose(row: HTMLTableRowElement, range: boolean, toggle: boolean): void {
        if (range && this.anchor !== null) {
            const rows = this.rows();
            const [from, to] = [rows.indexOf(this.anchor), rows.indexOf(row)].sort((a, b) => a - b);
            this.select(rows.slice(from, to + 1));
        } else if (toggle) {
            row.setAttribute('aria-selected',
                String(row.getAttribute('aria-selected') !== 'true'));
            this.anchor = row;
        } else {
            this.select([row]);
            this.anchor = row;
        }
        this.setCurrent(row, true);
    }

    private key(event: KeyboardEvent): void {
        const rows = this.rows();
        if (this.current === null || rows.length === 0) {
            return;
        }
        const control = event.ctrlKey || event.metaKey;
        const at = rows.indexOf(this.current);
        const moves: Record<string, number> = {ArrowUp: at - 1, ArrowDown: at + 1, Home: 0,
            End: rows.length - 1};
        if (event.key in moves) {
            const row = rows[Math.min(Math.max(moves[event.key], 0), rows.length - 1)];
            event.preventDefault();
            if (control && !event.shiftKey) {
                this.setCurrent(row, true);
            } else {
                this.choose(row, event.shiftKey, false);
            }
        } else if (event.key === ' ') {
            event.preventDefault();
            this.choose(this.current, false, control);
        } else if (control && event.code === 'KeyA') {
            event.preventDefault();
            this.select(rows);
        }
    }
}
