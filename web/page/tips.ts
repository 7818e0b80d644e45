function readingKey(field: WordFieldName, text: string): string {
    return `${field}\u0000${text}`;
}

// The tooltips of the cells and register fields: the core's reading of the text a field shows, as
// its title and as the description a screen reader reads, kept current with the text.
class FieldTips {
    // The text each field's tip was worked out for.
    private readonly tipped = new WeakMap<HTMLElement, string>();
    // The core's readings so far, by field and text: the fields show the same few words. Those
    // of a new machine's texts come with the page, so that it starts without asking the core.
    private readonly readings = new Map<string, string>(coreStartReadings.map(
        ([field, text, tip]) => [readingKey(field, text), tip]));

    constructor(private readonly machine: Machine) {}

    // The field now shows `text`.
    show(element: HTMLElement, text: string, field: WordFieldName): void {
        if (this.tipped.get(element) === text) {
            return;
        }
        this.tipped.set(element, text);
        const key = readingKey(field, text);
        let tip = this.readings.get(key);
        if (tip === undefined) {
            tip = latin1(this.machine.wordTip(bytes(text), field));
            this.readings.set(key, tip);
        }
        element.title = tip;
        element.setAttribute('aria-description', tip);
    }
}
