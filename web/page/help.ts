// The Help menu, as the desktop's: the Machine Code Reference (F1) beside the diagram while the
// learner works, the manual inside the page (a page opens no second window of its own), and
// About. The reference's rows come from the core's table; the manual and the About window's
// icon and maker's notice are put into the page when it is built.

// What build-page.mjs puts into the page for Help: the application's icon as a data: address,
// the maker's notice and web site (empty: none); the manual's body (its styles join the page's)
// is the text of the page's data block kestrix-manual.
declare const helpContent: {icon: string; makerNotice: string; makerSite: string};

const referenceTitle = 'Machine Code Reference';
const aboutTitle = 'About Kestrix : CPU';
const manualTitle = 'Kestrix : CPU - Manual';
// The desktop's note on the licence, with the maker's notice.
const licenceNote = 'Kestrix : CPU is free software under the MIT licence.';


// A dialog with its title in its heading and a button that closes it.
function helpDialog(id: string, title: string, closeCaption: string): HTMLDialogElement {
    const dialog = element('dialog', '', {id, 'aria-labelledby': `${id}-title`,
        class: 'help'});
    dialog.append(element('h2', title, {id: `${id}-title`}));
    const close = element('button', closeCaption, {id: `${id}-close`, type: 'button'});
    close.addEventListener('click', () => dialog.close());
    dialog.append(close);
    document.body.append(dialog);
    return dialog;
}

// The reference sheet: not modal, beside the diagram, open until closed; choosing it again
// brings it back into view with the focus.
class ReferenceSheet {
    private readonly dialog: HTMLDialogElement;

    constructor(tables: Tables, private readonly diagram: HTMLElement) {
        this.dialog = helpDialog('ref', referenceTitle, 'Close');
        const table = element('table');
        const head = element('tr');
        head.append(element('th', 'Command', {scope: 'col'}),
            element('th', 'Meaning', {scope: 'col'}));
        table.append(element('thead'), element('tbody'));
        (table.tHead as HTMLTableSectionElement).append(head);
        for (const row of tables.reference) {
            const line = element('tr');
            line.append(element('td', row.pattern, {class: 'code'}),
                element('td', row.meaning));
            table.tBodies[0].append(line);
        }
        this.dialog.insertBefore(table, this.dialog.lastChild);
        this.dialog.tabIndex = -1;
        // Escape closes it as its close box does; the page behind takes no key from it.
        this.dialog.addEventListener('keydown', (event) => {
            if (event.key === 'Escape') {
                event.preventDefault();
                this.dialog.close();
            }
        });
    }

    show(): void {
        if (!this.dialog.open) {
            const beside = this.diagram.getBoundingClientRect();
            this.dialog.style.left = `${beside.right + window.scrollX + 8}px`;
            this.dialog.style.top = `${beside.top + window.scrollY}px`;
            this.dialog.show();
        }
        this.dialog.focus();
        this.dialog.scrollIntoView({block: 'nearest', inline: 'nearest'});
    }
}

// The manual, from the page's own copy: a modal panel over the page, closed by Close or
// Escape. Its links lead within it and leave the page's address as it is. Its text and pictures
// are made when it is first opened, not while the page starts.
class ManualPanel {
    private readonly dialog: HTMLDialogElement;
    private readonly body: HTMLElement;

    constructor() {
        this.dialog = helpDialog('manual', manualTitle, 'Close');
        const holder = element('div', '', {class: 'manual'});
        this.body = element('div', '', {class: 'manual-body'});
        holder.append(this.body);
        holder.addEventListener('click', (event) => {
            const target = (event.target as Element).closest('a')?.getAttribute('href');
            if (target?.startsWith('#')) {
                event.preventDefault();
                document.getElementById(target.slice(1))?.scrollIntoView();
            }
        });
        this.dialog.insertBefore(holder, this.dialog.lastChild);
    }

    show(): void {
        if (!this.body.hasChildNodes()) {
            // The manual is the build's own document, never a learner's text.
            this.body.innerHTML =
                (document.getElementById('kestrix-manual') as HTMLElement).textContent ?? '';
        }
        this.dialog.showModal();
        (this.dialog.querySelector('#manual-close') as HTMLButtonElement).focus();
    }
}

// About: modal, closed by OK (a click, Enter or its access key Alt+O); Escape leaves it open, as
// on the desktop. Its icon, a picture of its own to the browser, is read when About first opens.
class AboutWindow {
    private readonly dialog: HTMLDialogElement;
    private readonly icon: HTMLImageElement;

    constructor() {
        this.dialog = helpDialog('about', aboutTitle, 'OK');
        const face = element('div', '', {class: 'about-face'});
        face.append(element('div', '', {class: 'strip down', 'aria-hidden': 'true'}));
        const name = element('p', '', {class: 'product'});
        this.icon = element('img', '', {alt: '', width: '32', height: '32'});
        name.append(this.icon, element('span', 'Kestrix', {class: 'word'}),
            element('span', 'CPU', {class: 'cpu'}));
        face.append(name);
        const notice = element('p', '', {id: 'Label3', class: 'notice',
            'aria-describedby': 'about-licence'});
        notice.append(element('span', helpContent.makerNotice));
        if (helpContent.makerSite !== '') {
            // The address as people write it: without "https://" and a trailing slash.
            const shown = helpContent.makerSite.replace(/^[a-z]+:\/\//u, '').replace(/\/$/u, '');
            notice.append(element('br'), element('a', shown,
                {href: helpContent.makerSite, target: '_blank', rel: 'noopener noreferrer'}));
        }
        face.append(notice, element('p', licenceNote, {id: 'about-licence', class: 'unseen'}));
        face.append(element('div', '', {class: 'strip up', 'aria-hidden': 'true'}));
        this.dialog.insertBefore(face, this.dialog.lastChild);
        (this.dialog.lastChild as HTMLElement).id = 'Button1';
        this.dialog.addEventListener('cancel', (event) => event.preventDefault());
        this.dialog.addEventListener('keydown', (event) => {
            if (event.key === 'Escape') {
                event.preventDefault();
            } else if (event.altKey && event.code === 'KeyO') {
                event.preventDefault();
                this.dialog.close();
            }
        });
    }

    show(): void {
        if (!this.icon.hasAttribute('src')) {
            this.icon.src = helpContent.icon;
        }
        this.dialog.showModal();
        (this.dialog.querySelector('#Button1') as HTMLButtonElement).focus();
    }
}

// The Help menu with the desktop's items; the reference's F1 is the page's shortcut table's.
// Each window is made when it is first asked for, not while the page starts.
function addHelpMenu(menubar: HTMLElement, tables: Tables, diagram: HTMLElement): HelpCommands {
    let reference: ReferenceSheet | undefined;
    let manual: ManualPanel | undefined;
    let about: AboutWindow | undefined;
    const showReference = () => (reference ??= new ReferenceSheet(tables, diagram)).show();
    const menu = new Menu(menubar, 'Help1', 'Help');
    menu.item('MachineCodeReference1', referenceTitle, showReference);
    menu.item('OnlineManual1', 'Online Manual', () => (manual ??= new ManualPanel()).show());
    menu.separator('N4');
    menu.item('About1', 'About', () => (about ??= new AboutWindow()).show());
    return {reference: showReference};
}

interface HelpCommands {
    reference(): void;
}
