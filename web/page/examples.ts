// File > Open Example: the bundled examples by title, their program files put into the page
// when it is built. Like Open, the submenu is out of use during a run.

// Each bundled program file's name without its suffix, its task's title and its bytes in base64.
declare const bundledExamples: {name: string; title: string; program: string}[];

class ExampleMenu {
    private readonly opener: HTMLButtonElement;
    private readonly list: HTMLElement;

    // The submenu goes right after `after`, an item of `menu`; `open` loads an example by its
    // file name and bytes.
    constructor(private readonly menu: Menu, after: HTMLElement,
        open: (fileName: string, program: Uint8Array) => unknown) {
        this.opener = document.createElement('button');
        this.opener.type = 'button';
        this.opener.id = 'OpenExample1';
        this.opener.textContent = 'Open Example';
        this.opener.tabIndex = -1;
        this.opener.setAttribute('role', 'menuitem');
        this.opener.setAttribute('aria-haspopup', 'menu');
        this.opener.setAttribute('aria-expanded', 'false');
        this.list = document.createElement('div');
        this.list.id = 'OpenExample1-items';
        this.list.setAttribute('role', 'menu');
        this.list.setAttribute('aria-labelledby', 'OpenExample1');
        this.list.hidden = true;
        this.opener.setAttribute('aria-controls', this.list.id);
        for (const example of bundledExamples) {
            const item = document.createElement('button');
            item.type = 'button';
            item.id = `Example_${example.name}`;
            item.textContent = example.title;
            item.tabIndex = -1;
            item.setAttribute('role', 'menuitem');
            item.addEventListener('click', () => {
                this.show(false, false);
                this.menu.close();
                open(`${example.name}.${programSuffix}`, bytes(atob(example.program)));
            });
            this.list.append(item);
        }
        after.after(this.opener, this.list);

        this.opener.addEventListener('click', () => this.show(this.list.hidden));
        this.opener.addEventListener('keydown', (event) => {
            if (event.key === 'ArrowRight') {
                event.preventDefault();
                this.show(true);
            }
        });
        this.list.addEventListener('keydown', (event) => this.key(event));
    }

    setEnabled(enabled: boolean): void {
        this.opener.disabled = !enabled;
        if (!enabled) {
            this.show(false, false);
        }
    }

    private items(): HTMLButtonElement[] {
        return [...this.list.querySelectorAll<HTMLButtonElement>(':scope > button')];
    }

    private show(open: boolean, moveFocus = true): void {
        this.list.hidden = !open;
        this.opener.setAttribute('aria-expanded', String(open));
        if (moveFocus) {
            (open ? this.items()[0] ?? this.opener : this.opener).focus();
        }
    }

    // Within the submenu the arrows move, and Escape or the left arrow go back to its opener;
    // the File menu's own keys do not see them.
    private key(event: KeyboardEvent): void {
        const items = this.items();
        const at = items.indexOf(document.activeElement as HTMLButtonElement);
        if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            const step = event.key === 'ArrowDown' ? 1 : items.length - 1;
            items[(at + step) % items.length]?.focus();
        } else if (event.key === 'Escape' || event.key === 'ArrowLeft') {
            this.show(false);
        } else {
            return;
        }
        event.preventDefault();
        event.stopPropagation();
    }
}
