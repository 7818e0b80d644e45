// The bridge's C functions as a small JavaScript API, for the page and the tests. It only moves
// bytes in and out of the WebAssembly memory: every answer comes from the core.
//
// Texts are the machine's own bytes (Uint8Array), as the core keeps them; latin1() and bytes()
// turn them into JavaScript strings and back, one byte to one character, as the desktop does.

export const registers = ['mar', 'pc', 'cir', 'cu', 'mwb', 'mrb', 'accu1', 'accu2'];
export const wordFields = ['cell', 'instruction', 'number'];
export const traceFormats = ['text', 'csv', 'markdown', 'html', 'json'];

export function latin1(bytes) {
    let text = '';
    for (const b of bytes) {
        text += String.fromCharCode(b);
    }
    return text;
}

// A string whose characters are all below 256, as its bytes; throws for any other character,
// which no machine text can hold.
export function bytes(text) {
    const out = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
        const code = text.charCodeAt(i);
        if (code > 255) {
            throw new RangeError(`character U+${code.toString(16)} is no machine byte`);
        }
        out[i] = code;
    }
    return out;
}

function indexOf(list, name, what) {
    const i = typeof name === 'number' ? name : list.indexOf(name);
    if (i < 0 || i >= list.length) {
        throw new RangeError(`no ${what} ${name}`);
    }
    return i;
}

// One machine of the core, with its trace and its last run.
export class Machine {
    #core;
    #session;

    constructor(core) {
        this.#core = core;
        this.#session = core._kx_new();
    }

    // Frees the core's side; the machine is not to be used after it.
    delete() {
        this.#core._kx_delete(this.#session);
    }

    #out() {
        const data = this.#core._kx_out_data(this.#session);
        const size = this.#core._kx_out_size(this.#session);
        return this.#core.HEAPU8.slice(data, data + size);
    }

    // Calls fn(session, pointer, size) with a copy of the bytes in the core's memory.
    #withBytes(input, fn) {
        const size = input.length;
        const data = this.#core._malloc(Math.max(size, 1));
        try {
            this.#core.HEAPU8.set(input, data);
            return fn(this.#session, data, size);
        } finally {
            this.#core._free(data);
        }
    }

    cell(i) {
        this.#core._kx_cell(this.#session, i);
        return this.#out();
    }
    setCell(i, text) {
        this.#withBytes(text, (s, d, n) => this.#core._kx_set_cell(s, i, d, n));
    }
    reg(name) {
        this.#core._kx_reg(this.#session, indexOf(registers, name, 'register'));
        return this.#out();
    }
    setReg(name, text) {
        const r = indexOf(registers, name, 'register');
        this.#withBytes(text, (s, d, n) => this.#core._kx_set_reg(s, r, d, n));
    }
    // The check that runs when the focus leaves a memory cell.
    checkCells() {
        this.#core._kx_check_cells(this.#session);
    }

    // A program file's bytes: {cells: [eight texts]} or {refusal: the message, UTF-8 decoded}.
    readProgram(fileBytes) {
        const refused = this.#withBytes(fileBytes, (s, d, n) =>
            this.#core._kx_read_program(s, d, n));
        if (refused) {
            return {refusal: new TextDecoder().decode(this.#out())};
        }
        const cells = [];
        for (let i = 0; i < 8; ++i) {
            this.#core._kx_program_cell(this.#session, i);
            cells.push(this.#out());
        }
        return {cells};
    }
    // The bytes of a program file holding the machine's cells.
    programBytes() {
        this.#core._kx_program_bytes(this.#session);
        return this.#out();
    }

    #result(end) {
        this.#core._kx_result_message(this.#session);
        const changed = [];
        for (let i = 0; i < 8; ++i) {
            if (this.#core._kx_result_changed(this.#session, i)) {
                changed.push(i);
            }
        }
        return {
            end,
            message: this.#out(),
            instructions: this.#core._kx_result_instructions(this.#session),
            jumps: this.#core._kx_result_jumps(this.#session),
            changed,
        };
    }

    // Run: straight through. end is the RunEnd's index into tables().endings.
    run() {
        return this.#result(this.#core._kx_run(this.#session));
    }
    // Step: showstep(messageBytes) is awaited before each instruction goes on.
    async stepRun(showstep) {
        // The bridge awaits the module's showstep: the one Step run of this core at a time.
        this.#core.showstep = showstep;
        try {
            const end = await this.#core.ccall('kx_step_run', 'number', ['number'],
                [this.#session], {async: true});
            return this.#result(end);
        } finally {
            this.#core.showstep = undefined;
        }
    }

    // The trace of the runs since the last clear, as UTF-8 bytes.
    trace(format) {
        this.#core._kx_trace_write(this.#session, indexOf(traceFormats, format, 'trace format'));
        return this.#out();
    }
    clearTrace() {
        this.#core._kx_trace_clear(this.#session);
    }
    get traceRuns() {
        return this.#core._kx_trace_runs(this.#session);
    }
    // The run going on with its rows so far, else the last run, as the trace's JSON bytes.
    latestTrace() {
        this.#core._kx_trace_latest(this.#session);
        return this.#out();
    }
    // A register's text as the trace keeps it, in machine bytes.
    traceText(text) {
        this.#withBytes(text, (s, d, n) => this.#core._kx_trace_text(s, d, n));
        return this.#out();
    }

    // The tooltip of a field ('cell', 'instruction' or 'number') showing text, in machine bytes.
    wordTip(text, field) {
        const f = indexOf(wordFields, field, 'word field');
        this.#withBytes(text, (s, d, n) => this.#core._kx_word_tip(s, d, n, f));
        return this.#out();
    }

    // A text as a trace row shows it, and a cell's change as its row shows it, in machine bytes.
    shownText(text) {
        this.#withBytes(text, (s, d, n) => this.#core._kx_shown_text(s, d, n));
        return this.#out();
    }
    // A text with its value, as the Decimal trace shows it, in machine bytes.
    withValue(text) {
        this.#withBytes(text, (s, d, n) => this.#core._kx_with_value(s, d, n));
        return this.#out();
    }
    changedText(cell, oldText, newText) {
        this.#withBytes(oldText, (s, od, on) => this.#withBytes(newText, (_, nd, nn) =>
            this.#core._kx_changed_text(s, cell, od, on, nd, nn)));
        return this.#out();
    }

    // The error report's text of a message (a string): the core's rule, on its UTF-8.
    errorReportText(message) {
        this.#withBytes(new TextEncoder().encode(message),
            (s, d, n) => this.#core._kx_error_report_text(s, d, n));
        return new TextDecoder().decode(this.#out());
    }

    // The application's title, the names, endings, messages and the diagram.
    tables() {
        this.#core._kx_tables(this.#session);
        return JSON.parse(new TextDecoder().decode(this.#out()));
    }

    #json() {
        return JSON.parse(new TextDecoder().decode(this.#out()));
    }

    // The practice. Its texts are strings of machine bytes, as latin1() gives them.
    // The wrong rules ({id, belief, truth}), the fields predicted and the bundled sets
    // ({file, title}, under examples/practice/).
    practiceTables() {
        this.#core._kx_practice_tables(this.#session);
        return this.#json();
    }
    // Begins a practice on a copy of the cells: {end, message, steps: [{number, cell,
    // registers (before, in registers' order), cells (before), instruction, name, address,
    // truth: {accu1, pc, cell (-1: no store), cellText, ending}}]}.
    startPractice() {
        this.#core._kx_practice_new(this.#session);
        return this.#json();
    }
    // A word as a learner types it (eight 0s and 1s, or 0 to 255): its value, or null.
    readWord(text) {
        const value = this.#withBytes(text, (s, d, n) => this.#core._kx_read_word(s, d, n));
        return value < 0 ? null : value;
    }
    // Marks a prediction for steps[index]; a field null or left out is left empty. Gives
    // {right: [4 booleans in fields' order], explainedBy: [ids], named: [{id, steps, namedAt,
    // counterExample: null or {step, underRule}}], score: {fieldsRight, fields, stepsRight,
    // steps}}.
    markPractice(index, {accu1 = null, pc = null, cell = null, cellText = null} = {}) {
        const or = (value) => (value === null ? -1 : value);
        this.#core._kx_practice_mark(this.#session, index, or(accu1), or(pc), or(cell),
            or(cellText));
        return this.#json();
    }
    // Export: the answers file's bytes, as kestrix-check practice --answers reads them.
    practiceAnswers() {
        this.#core._kx_practice_answers(this.#session);
        return this.#out();
    }
    // The learner's summary (a string), and kestrix-check practice --json's report (bytes) for
    // the program's name.
    practiceSummary() {
        this.#core._kx_practice_summary(this.#session);
        return new TextDecoder().decode(this.#out());
    }
    practiceReport(programName) {
        this.#withBytes(new TextEncoder().encode(programName), (s, d, n) =>
            this.#core._kx_practice_report(s, d, n));
        return this.#out();
    }

    // The page's practice panel: the steps each named rule explains, in words, in the order of
    // the mark's named rules; and the core, for a machine of the panel's own.
    practiceNamedSteps() {
        this.#core._kx_practice_named_steps(this.#session);
        return this.#json();
    }
    get core() {
        return this.#core;
    }
}

// Makes a core from the factory that kestrix-core.js defines (the global createKestrixCore in
// a page, require(path) under Node).
export function loadCore(createKestrixCore) {
    return createKestrixCore();
}
