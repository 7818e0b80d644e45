// What the page uses of kestrix-core.js and core.mjs, which the page's one script holds before
// the page's own code.
interface KestrixCore {
    HEAPU8: Uint8Array;
}
declare function createKestrixCore(): Promise<KestrixCore>;

interface RunResultData {
    end: number;
    message: Uint8Array;
    instructions: number;
    jumps: number;
    changed: number[];
}

type Rect4 = [number, number, number, number];
type Rgb = [number, number, number];

interface DiagramItemData {
    kind: 'box' | 'caption' | 'address' | 'field' | 'bar';
    name: string;
    rect: Rect4;
    text: string;
    path: 'data' | 'address' | 'control';
    reg: number;
}

interface PathData {
    name: string;
    described: {colour: Rgb; dash: number; gap: number};
    safe: {colour: Rgb; dash: number; gap: number};
}

type WordFieldName = 'cell' | 'instruction' | 'number';
type TraceFormatName = 'text' | 'csv' | 'markdown' | 'html' | 'json';

interface Tables {
    applicationTitle: string;
    registers: {key: string; label: string; unit: string; field: WordFieldName}[];
    traceOrder: number[];
    cells: {key: string; address: string; rect: Rect4}[];
    endings: {word: string; sentence: string; showsMessage: boolean}[];
    messages: {divisionByZero: string; infiniteIteration: string; outOfRange: string;
        refusedVersion: string};
    traceRunLimit: number;
    programFileCapacity: number;
    reference: {pattern: string; meaning: string}[];
    diagram: {
        clientSize: [number, number];
        runButton: Rect4;
        stepButton: Rect4;
        colours: {unit: Rgb; crashed: Rgb; outline: Rgb; unitText: Rgb; pathGap: Rgb;
            traceChangeOnLight: Rgb; traceChangeOnDark: Rgb};
        paths: {data: PathData; address: PathData; control: PathData};
        items: DiagramItemData[];
    };
}

declare class Machine {
    constructor(core: KestrixCore);
    cell(i: number): Uint8Array;
    setCell(i: number, text: Uint8Array): void;
    reg(name: string | number): Uint8Array;
    checkCells(): void;
    run(): RunResultData;
    stepRun(showstep: (message: Uint8Array) => Promise<void>): Promise<RunResultData>;
    readProgram(fileBytes: Uint8Array): {cells: Uint8Array[]} | {refusal: string};
    programBytes(): Uint8Array;
    tables(): Tables;
    wordTip(text: Uint8Array, field: WordFieldName): Uint8Array;
    trace(format: TraceFormatName): Uint8Array;
    clearTrace(): void;
    readonly traceRuns: number;
    latestTrace(): Uint8Array;
    traceText(text: Uint8Array): Uint8Array;
    withValue(text: Uint8Array): Uint8Array;
    shownText(text: Uint8Array): Uint8Array;
    changedText(cell: number, oldText: Uint8Array, newText: Uint8Array): Uint8Array;
    // The practice (practice.ts), on a machine of its own.
    readonly core: KestrixCore;
    practiceTables(): PracticeTables;
    startPractice(): {end: string; message: string; steps: PracticeStepData[]};
    readWord(text: Uint8Array): number | null;
    markPractice(index: number, prediction: {accu1: number | null; pc: number | null;
        cell: number | null; cellText: number | null}): PracticeMark;
    practiceAnswers(): Uint8Array;
    practiceSummary(): string;
    practiceNamedSteps(): string[];
    delete(): void;
    errorReportText(message: string): string;
}
declare function latin1(bytes: Uint8Array): string;
// The core's application title and tables, which build-page.mjs puts into the page from the
// same core, so that the page need not ask the core for them as it starts.
declare const applicationTitle: string;
declare const coreTables: Tables;
declare const corePracticeTables: PracticeTables;
// The core's readings of the texts a new machine shows: [field, text, reading].
declare const coreStartReadings: [WordFieldName, string, string][];
declare function bytes(text: string): Uint8Array;

