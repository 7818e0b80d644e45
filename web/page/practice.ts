// View > Practice: the learner predicts what each instruction of a program will leave, and the
// core marks it. The practice runs on a copy of the program in the cells (or of a bundled
// practice set), in a machine of its own, so that the page's machine, cells and changed mark stay
// as they are. Every rule, mark, score and wording is the core's; this panel asks and shows.

// Each bundled practice set's program file, by its file name, in base64.
declare const bundledPracticeSets: Record<string, string>;

interface PracticeOutcome {
    accu1: string;
    pc: string;
    cell: number; // -1: no store
    cellText: string;
    ending: string;
}
interface PracticeStepData {
    number: number; // 1, 2, ...
    cell: number;
    registers: string[]; // in the tables' order of registers
    cells: string[];
    instruction: string;
    name: string;
    address: string;
    truth: PracticeOutcome;
}
// A rule named so far: the step numbers it explains, the second of them, the counter-example.
interface NamedPracticeRule {
    id: string;
    steps: number[];
    namedAt: number;
    counterExample: {step: number; underRule: PracticeOutcome} | null;
}
interface PracticeScore {
    fieldsRight: number;
    fields: number;
    stepsRight: number;
    steps: number;
}
interface PracticeMark {
    right: boolean[]; // accu1, pc, cell, cell_text
    explainedBy: string[];
    named: NamedPracticeRule[];
    score: PracticeScore;
}
interface PracticeTables {
    rules: {id: string; belief: string; truth: string}[];
    fields: string[];
    sets: {file: string; title: string}[];
}
// A named rule as the panel words it: the core's belief and truth, and its steps in words.
interface WordedRule extends NamedPracticeRule {
    belief: string;
    truth: string;
    stepsText: string;
}

// A prediction's four fields, as the answers file's columns: accu1, pc, cell, cell_text.
const practiceFields = ['accu1', 'pc', 'cell', 'cellText'] as const;
const wordHint = 'Type eight 0s and 1s, or a number from 0 to 255.';
// The marks are words and signs, so that they do not rest on colour.
const rightMark = '\u2713 right';
const wrongMark = '\u2717 wrong';
const programInCells = '';


class PracticePanel {
    private readonly panel: HTMLElement;
    private readonly setChoice: HTMLSelectElement;
    private readonly stepPart: HTMLElement;
    private readonly stepTitle: HTMLElement;
    private readonly registersBefore: HTMLTableSectionElement;
    private readonly cellsBefore: HTMLTableSectionElement;
    private readonly instruction: HTMLElement;
    private readonly reading: HTMLElement;
    private readonly form: HTMLFormElement;
    private readonly inputs: {accu1: HTMLInputElement; pc: HTMLInputElement;
        cell: HTMLSelectElement; cellText: HTMLInputElement};
    private readonly hint: HTMLElement;
    private readonly checkButton: HTMLButtonElement;
    private readonly nextButton: HTMLButtonElement;
    private readonly result: HTMLElement;
    private readonly scoreLine: HTMLElement;
    private readonly summary: HTMLElement;
    private readonly exportButton: HTMLButtonElement;
    private readonly tips: FieldTips;
    private readonly practiceTables: PracticeTables;

    // The machine the practice runs on: a copy of the program, never the page's machine.
    private practice: Machine | null = null;
    private steps: PracticeStepData[] = [];
    private end = '';
    private at = 0;
    private checked = false;
    private rules: WordedRule[] = [];
    private score: PracticeScore = {fieldsRight: 0, fields: 0, stepsRight: 0, steps: 0};

    constructor(private readonly machine: Machine, private readonly tables: Tables,
        private readonly programCells: () => Uint8Array[], after: HTMLElement) {
        this.tips = new FieldTips(machine);
        this.practiceTables = corePracticeTables;
        this.panel = element('section', '', {id: 'practice',
            'aria-labelledby': 'practice-title', tabindex: '-1'});
        this.panel.hidden = true;
        this.panel.append(element('h2', 'Practice', {id: 'practice-title'}));

        const bar = element('div', '', {class: 'commands'});
        this.setChoice = element('select', '', {id: 'practiceset'});
        this.setChoice.append(element('option', 'The program in the cells',
            {value: programInCells}));
        for (const set of this.practiceTables.sets) {
            this.setChoice.append(element('option', set.title, {value: set.file}));
        }
        const start = element('button', 'Start', {id: 'practicestart', type: 'button'});
        start.addEventListener('click', () => this.start());
        bar.append(element('label', 'Program to practise on', {for: 'practiceset'}),
            this.setChoice, start);
        this.panel.append(bar);

        this.stepPart = element('div', '', {id: 'practicestep'});
        this.stepTitle = element('h3', '', {id: 'practicestep-title'});
        // The registers and the cells before the instruction, side by side.
        const beforePart = element('div', '', {id: 'practicebefore'});
        this.registersBefore = this.beforeTable(beforePart, 'Registers before the instruction',
            'Register');
        this.cellsBefore = this.beforeTable(beforePart, 'Cells before the instruction', 'Cell');
        this.instruction = element('p', '', {id: 'practicecir'});
        this.reading = element('p', '', {id: 'practicereading'});

        this.form = element('form', '', {id: 'practiceform',
            'aria-labelledby': 'practiceform-title'});
        this.form.append(element('h4', 'What will the instruction leave?',
            {id: 'practiceform-title'}));
        const accu1 = this.register('accu1');
        const pc = this.register('pc');
        this.inputs = {
            accu1: this.wordInput('predaccu1', `${accu1} after it`,
                'Leave it empty if it stays as it is.'),
            pc: this.wordInput('predpc', `${pc} after it`, 'Leave it empty if it stays as it is.'),
            cell: this.cellChoice(),
            cellText: this.wordInput('predtext', 'New text of that cell',
                'Leave it empty if the cell keeps its text.'),
        };
        this.hint = element('p', '', {id: 'practicehint', role: 'alert'});
        const buttons = element('div', '', {class: 'commands'});
        this.checkButton = element('button', 'Check', {id: 'practicecheck',
            type: 'submit'});
        this.nextButton = element('button', 'Next', {id: 'practicenext',
            type: 'button'});
        this.nextButton.addEventListener('click', () => this.next());
        buttons.append(this.checkButton, this.nextButton);
        this.form.append(this.hint, buttons);
        // Enter in a field checks, as the Check button does.
        this.form.addEventListener('submit', (event) => {
            event.preventDefault();
            this.check();
        });

        this.result = element('div', '', {id: 'practiceresult', 'aria-live': 'polite'});
        this.stepPart.append(this.stepTitle, beforePart, this.instruction, this.reading,
            this.form, this.result);
        this.scoreLine = element('p', '', {id: 'practicescore', 'aria-live': 'polite'});
        this.summary = element('div', '', {id: 'practicesummary'});
        this.exportButton = element('button', 'Export', {id: 'practiceexport',
            type: 'button'});
        this.exportButton.addEventListener('click', () => {
            if (this.practice !== null) {
                downloadBytes('practice.csv', this.practice.practiceAnswers(), 'text/csv');
            }
        });
        this.panel.append(this.stepPart, this.scoreLine, this.summary, this.exportButton);
        // Below the Trace panel, when there is one.
        (document.getElementById('trace') ?? after).after(this.panel);
    }

    // View > Practice: the panel shown on a copy of the program in the cells, the focus in it.
    // The focus comes to the panel first, so that a cell being typed in is left, and checked, as
    // before a Run: the practice copies the program as Run would run it.
    open(): void {
        this.setChoice.value = programInCells;
        this.panel.hidden = false;
        this.panel.focus();
        this.start();
    }

    private beforeTable(holder: HTMLElement, caption: string, heading: string):
        HTMLTableSectionElement {
        const table = element('table');
        table.append(element('caption', caption));
        const head = element('tr');
        head.append(element('th', heading, {scope: 'col'}),
            element('th', 'Text', {scope: 'col'}));
        table.append(element('thead'));
        (table.tHead as HTMLTableSectionElement).append(head);
        const body = element('tbody');
        table.append(body);
        holder.append(table);
        return body;
    }

    private register(key: string): string {
        return this.tables.registers.find((r) => r.key === key)?.label ?? key;
    }

    private wordInput(id: string, label: string, help: string): HTMLInputElement {
        const input = element('input', '', {id, type: 'text', autocomplete: 'off',
            spellcheck: 'false', 'aria-describedby': `${id}-help`});
        input.maxLength = 8;
        const row = element('div', '', {class: 'prediction'});
        row.append(element('label', label, {for: id}), input,
            element('span', help, {id: `${id}-help`, class: 'help'}));
        this.form.append(row);
        return input;
    }

    private cellChoice(): HTMLSelectElement {
        const choice = element('select', '', {id: 'predcell',
            'aria-describedby': 'predcell-help'});
        choice.append(element('option', 'none (no store)', {value: '-1'}));
        this.tables.cells.forEach((cell, i) => {
            choice.append(element('option', this.cellName(i), {value: String(i)}));
        });
        const row = element('div', '', {class: 'prediction'});
        row.append(element('label', 'Cell it stores into', {for: 'predcell'}), choice,
            element('span', 'Only an instruction that stores changes a cell.',
                {id: 'predcell-help', class: 'help'}));
        this.form.append(row);
        return choice;
    }

    private cellName(cell: number): string {
        return `${this.tables.cells[cell].address} (${cell})`;
    }

    // A new practice on the chosen program; the page's machine is only read.
    private start(): void {
        this.practice?.delete();
        const practice = new Machine(this.machine.core);
        this.practice = practice;
        const file = this.setChoice.value;
        const read = file === programInCells ? {cells: this.programCells()}
            : practice.readProgram(bytes(atob(bundledPracticeSets[file] ?? '')));
        if ('cells' in read) {
            read.cells.forEach((text, i) => practice.setCell(i, text));
        }
        const data = this.practice.startPractice();
        this.steps = data.steps;
        this.end = data.end;
        this.at = 0;
        this.rules = [];
        this.score = {fieldsRight: 0, fields: 0, stepsRight: 0, steps: 0};
        this.summary.replaceChildren();
        this.showScore();
        if (this.steps.length === 0) {
            this.finish();
        } else {
            this.showStep();
        }
    }

    private showStep(): void {
        const step = this.steps[this.at];
        this.checked = false;
        this.stepPart.hidden = false;
        this.stepTitle.textContent = `Instruction ${step.number}`;
        const row = (name: string, text: string, field: WordFieldName) => {
            const tr = element('tr');
            const td = element('td', text);
            this.tips.show(td, text, field);
            tr.append(element('th', name, {scope: 'row'}), td);
            return tr;
        };
        this.registersBefore.replaceChildren(...this.tables.registers.map((reg, r) =>
            row(reg.label, step.registers[r], reg.field)));
        this.cellsBefore.replaceChildren(...step.cells.map((text, i) =>
            row(this.tables.cells[i].address, text, 'cell')));
        this.instruction.textContent = `${this.register('cir')} takes the instruction in cell ` +
            `${this.tables.cells[step.cell].address}: ${step.instruction} (${step.name}` +
            `${step.address === '' ? '' : ` ${step.address}`})`;
        this.reading.textContent =
            latin1(this.machine.wordTip(bytes(step.instruction), 'instruction'));
        for (const input of [this.inputs.accu1, this.inputs.pc, this.inputs.cellText]) {
            input.value = '';
            input.readOnly = false;
            input.removeAttribute('aria-invalid');
        }
        this.inputs.cell.value = '-1';
        this.inputs.cell.disabled = false;
        this.hint.textContent = '';
        this.checkButton.disabled = false;
        this.nextButton.disabled = true;
        this.result.replaceChildren();
        this.inputs.accu1.focus();
    }

    // The typed words read by the core; a text that is no word is named, and nothing is marked.
    private check(): void {
        if (this.practice === null || this.checked) {
            return;
        }
        const practice = this.practice;
        const words = new Map<HTMLInputElement, number | null>();
        let refused: HTMLInputElement | null = null;
        for (const input of [this.inputs.accu1, this.inputs.pc, this.inputs.cellText]) {
            const value = input.value === '' ? null : practice.readWord(bytes(input.value));
            const bad = input.value !== '' && value === null;
            input.toggleAttribute('aria-invalid', bad);
            refused ??= bad ? input : null;
            words.set(input, value);
        }
        const cell = Number(this.inputs.cell.value);
        if (refused === null && cell < 0 && this.inputs.cellText.value !== '') {
            refused = this.inputs.cellText;
            this.hint.textContent = 'A new text needs the cell it goes into.';
        } else if (refused !== null) {
            const label = this.form.querySelector(`label[for="${refused.id}"]`);
            this.hint.textContent = `${label?.textContent ?? ''}: ${wordHint}`;
        }
        if (refused !== null) {
            refused.focus();
            return;
        }
        this.hint.textContent = '';
        const before = this.rules.map((r) => r.id);
        const mark = practice.markPractice(this.at, {accu1: words.get(this.inputs.accu1) ?? null,
            pc: words.get(this.inputs.pc) ?? null, cell: cell < 0 ? null : cell,
            cellText: words.get(this.inputs.cellText) ?? null});
        const stepsTexts = practice.practiceNamedSteps();
        this.rules = mark.named.map((named, k) => {
            const info = this.practiceTables.rules.find((r) => r.id === named.id);
            return {...named, belief: info?.belief ?? '', truth: info?.truth ?? '',
                stepsText: stepsTexts[k] ?? ''};
        });
        this.score = mark.score;
        this.checked = true;
        for (const input of [this.inputs.accu1, this.inputs.pc, this.inputs.cellText]) {
            input.readOnly = true;
        }
        this.inputs.cell.disabled = true;
        this.checkButton.disabled = true;
        this.nextButton.disabled = false;
        this.showResult(mark.right, before);
        this.showScore();
        this.nextButton.focus();
    }

    private showResult(right: boolean[], namedBefore: string[]): void {
        const fieldsRight = right.filter((r) => r).length;
        const step = this.steps[this.at];
        const truth = step.truth;
        const typed = (input: HTMLInputElement, empty: string) =>
            input.value === '' ? empty : input.value;
        const cell = Number(this.inputs.cell.value);
        const predicted = [typed(this.inputs.accu1, 'unchanged'),
            typed(this.inputs.pc, 'unchanged'),
            cell < 0 ? 'no store' : this.cellName(cell),
            cell < 0 ? 'no store' : typed(this.inputs.cellText, 'unchanged')];
        const actual = [truth.accu1, truth.pc,
            truth.cell < 0 ? 'no store' : this.cellName(truth.cell),
            truth.cell < 0 ? 'no store' : truth.cellText];
        const names = [this.register('accu1'), this.register('pc'), 'Cell stored into',
            'Its new text'];
        const table = element('table', '', {id: 'practicemarks'});
        table.append(element('caption',
            `Instruction ${step.number}: ${fieldsRight} of ${right.length} fields right`));
        const head = element('tr');
        for (const heading of ['Field', 'Your prediction', 'The processor', 'Mark']) {
            head.append(element('th', heading, {scope: 'col'}));
        }
        table.append(element('thead'));
        (table.tHead as HTMLTableSectionElement).append(head);
        const body = element('tbody');
        practiceFields.forEach((_, f) => {
            const tr = element('tr', '', {class: right[f] ? 'right' : 'wrong'});
            tr.append(element('th', names[f], {scope: 'row'}),
                element('td', predicted[f]), element('td', actual[f]),
                element('td', right[f] ? rightMark : wrongMark, {class: 'mark'}));
            body.append(tr);
        });
        table.append(body);
        const shown: HTMLElement[] = [table];
        for (const rule of this.rules) {
            if (!namedBefore.includes(rule.id)) {
                shown.push(...this.ruleTexts(rule));
            } else if (rule.counterExample?.step === step.number) {
                const left = this.outcomeText(rule.counterExample.underRule);
                shown.push(element('p', `By the rule you seem to hold ("${rule.belief}") ` +
                    `this instruction would have left ${left}.`, {class: 'counterexample'}));
            }
        }
        this.result.replaceChildren(...shown);
    }

    // A named rule in the core's wording, with what it would do with a later instruction.
    private ruleTexts(rule: WordedRule): HTMLElement[] {
        const texts = [
            element('p', `You seem to think: ${rule.belief} (${rule.stepsText})`),
            element('p', `In fact: ${rule.truth}`),
        ];
        const counter = this.counterExample(rule, false);
        return counter === null ? texts : [...texts, counter];
    }

    // What the rule would make of its counter-example's instruction; once that instruction is
    // done, beside what the processor made of it. Before, that would give the answer away.
    private counterExample(rule: WordedRule, done: boolean): HTMLElement | null {
        const counter = rule.counterExample;
        if (counter === null) {
            return null;
        }
        const step = this.steps[counter.step - 1];
        const instruction = `instruction ${step.number} (${step.name}` +
            `${step.address === '' ? '' : ` ${step.address}`})`;
        const byRule = this.outcomeText(counter.underRule);
        return element('p', done
            ? `By that rule ${instruction} would leave ${byRule}; the processor leaves ` +
                `${this.outcomeText(step.truth)}.`
            : `By that rule ${instruction} would leave ${byRule}. Watch what it really leaves.`,
        {class: 'counterexample'});
    }

    private outcomeText(outcome: PracticeOutcome): string {
        if (outcome.ending !== '') {
            return `the run ended: ${outcome.ending}`;
        }
        const stored = outcome.cell < 0 ? 'no store'
            : `cell ${this.cellName(outcome.cell)} holding ${outcome.cellText}`;
        return `${this.register('accu1')} ${outcome.accu1}, ${this.register('pc')} ` +
            `${outcome.pc}, ${stored}`;
    }

    private showScore(): void {
        const score = this.score;
        this.scoreLine.textContent = `Score: instructions right ${score.stepsRight} of ` +
            `${score.steps}, fields right ${score.fieldsRight} of ${score.fields}.`;
        this.exportButton.disabled = score.steps === 0;
    }

    private next(): void {
        if (!this.checked) {
            return;
        }
        if (this.at + 1 < this.steps.length) {
            ++this.at;
            this.showStep();
        } else {
            this.finish();
        }
    }

    // The end: the core's summary (the score, the named rules, the crash that ended the run),
    // and each named rule's counter-example.
    private finish(): void {
        if (this.practice === null) {
            return;
        }
        this.stepPart.hidden = true;
        const parts: HTMLElement[] = [
            element('h3', 'Summary', {id: 'practicesummary-title'})];
        const crashed = this.end === 'crash' || this.end === 'divzero';
        const lines = this.practice.practiceSummary().split('\n').filter((line) => line !== '');
        lines.forEach((line, i) => {
            parts.push(element('p', line, crashed && i === lines.length - 1
                ? {class: 'ending', role: 'alert'} : {}));
        });
        // Each rule's counter-example right after the rule's correction.
        for (const rule of this.rules) {
            const counter = this.counterExample(rule, true);
            const at = parts.findIndex((p) => p.textContent === `In fact: ${rule.truth}`);
            if (counter !== null) {
                parts.splice(at < 0 ? parts.length : at + 1, 0, counter);
            }
        }
        this.summary.replaceChildren(...parts);
        this.summary.setAttribute('aria-labelledby', 'practicesummary-title');
        this.showScore();
        (this.exportButton.disabled ? this.panel : this.exportButton).focus();
    }
}

// The View menu's Practice item. Ctrl+P, the desktop's shortcut, where the browser lets the page
// have it instead of printing; Alt+P everywhere. The panel is made when it is first opened, not
// while the page starts.
function addPracticeItem(makePanel: () => PracticePanel): void {
    let made: PracticePanel | undefined;
    const panel = () => (made ??= makePanel());
    const items = document.getElementById('View1-items') as HTMLElement;
    const title = document.querySelector('#View1 > button') as HTMLButtonElement;
    const item = element('button', 'Practice', {id: 'Practice1', type: 'button',
        role: 'menuitem', 'aria-keyshortcuts': 'Control+P Alt+P'});
    item.append(element('kbd', 'Ctrl+P, Alt+P'));
    items.append(item);
    item.addEventListener('click', () => {
        items.hidden = true;
        title.setAttribute('aria-expanded', 'false');
        panel().open();
    });
    // The arrows go from item to item, round at the ends.
    items.addEventListener('keydown', (event) => {
        if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') {
            return;
        }
        event.preventDefault();
        const list = [...items.querySelectorAll<HTMLButtonElement>(':scope > button')];
        const at = list.indexOf(document.activeElement as HTMLButtonElement);
        const step = event.key === 'ArrowDown' ? 1 : list.length - 1;
        list[(at + step) % list.length]?.focus();
    });
    document.addEventListener('keydown', (event) => {
        if ((event.ctrlKey || event.altKey) && !event.shiftKey && event.code === 'KeyP' &&
            !(event.ctrlKey && event.altKey) && document.querySelector('dialog:modal') === null) {
            event.preventDefault();
            panel().open();
        }
    });
}
