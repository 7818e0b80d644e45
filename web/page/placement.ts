// Where the page's dialogs open: beside the diagram, as the desktop places its messages beside
// the main window, so that a step message leaves the registers it speaks of in view. The first
// side with room in the order right, below, left, above, the edges that meet kept in line where
// the viewport allows; where no side has room, the corner of the viewport that covers least of
// the diagram. A dialog always lies in the viewport (one larger than it keeps its top-left
// corner on it), also when the window is resized while it is open.

interface Box {
    left: number;
    top: number;
    width: number;
    height: number;
}

// The space left between the diagram and a dialog beside it, as on the desktop.
const besideGap = 8;

function overlap(a: Box, b: Box): number {
    const width = Math.min(a.left + a.width, b.left + b.width) - Math.max(a.left, b.left);
    const height = Math.min(a.top + a.height, b.top + b.height) - Math.max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

function contains(outer: Box, inner: Box): boolean {
    return inner.left >= outer.left && inner.top >= outer.top &&
        inner.left + inner.width <= outer.left + outer.width &&
        inner.top + inner.height <= outer.top + outer.height;
}

// The place moved onto the area as far as it goes, its top-left corner kept on it.
function keptOn(place: Box, area: Box): Box {
    const along = (start: number, size: number, from: number, room: number) =>
        Math.max(from, Math.min(start, from + room - size));
    return {...place, left: along(place.left, place.width, area.left, area.width),
        top: along(place.top, place.height, area.top, area.height)};
}

// The top-left corner of a dialog of `size` beside `owner` in `area`.
function placeBeside(owner: Box, size: {width: number; height: number}, area: Box):
    {left: number; top: number} {
    const {width, height} = size;
    const right = owner.left + owner.width;
    const bottom = owner.top + owner.height;
    const sides: {place: Box; across: boolean}[] = [
        {place: {left: right + besideGap, top: owner.top, width, height}, across: true},
        {place: {left: owner.left, top: bottom + besideGap, width, height}, across: false},
        {place: {left: owner.left - besideGap - width, top: owner.top, width, height},
            across: true},
        {place: {left: owner.left, top: owner.top - besideGap - height, width, height},
            across: false},
    ];
    for (const {place, across} of sides) {
        const kept = keptOn(place, area);
        const slid = across ? {...place, top: kept.top} : {...place, left: kept.left};
        if (contains(area, slid) && overlap(slid, owner) === 0) {
            return slid;
        }
    }
    const [farLeft, farTop] = [area.left + area.width - width, area.top + area.height - height];
    const corners = [[farLeft, area.top], [farLeft, farTop], [area.left, area.top],
        [area.left, farTop]].map(([left, top]) => keptOn({left, top, width, height}, area));
    let best = corners[0];
    for (const corner of corners) {
        if (overlap(corner, owner) < overlap(best, owner)) {
            best = corner;
        }
    }
    return best;
}

// Places every dialog of the page beside `owner` as it opens, and again when the viewport
// changes while it is open.
function placeDialogsBeside(owner: HTMLElement): void {
    const place = (dialog: HTMLDialogElement) => {
        // Measured where the browser puts it, at the size its texts take there.
        for (const property of ['inset', 'margin', 'width', 'max-width', 'box-sizing']) {
            dialog.style.removeProperty(property);
        }
        const shown = dialog.getBoundingClientRect();
        const viewport = document.documentElement;
        const area = {left: 0, top: 0, width: viewport.clientWidth, height: viewport.clientHeight};
        const ownerBox = owner.getBoundingClientRect();
        const corner = placeBeside({left: ownerBox.left, top: ownerBox.top,
            width: ownerBox.width, height: ownerBox.height},
        {width: Math.ceil(shown.width), height: Math.ceil(shown.height)}, area);
        // At the size measured: where it stands, the browser would fit it to the room left.
        dialog.style.boxSizing = 'border-box';
        dialog.style.width = `${Math.ceil(shown.width)}px`;
        dialog.style.maxWidth = 'none';
        dialog.style.margin = '0';
        dialog.style.inset = `${corner.top}px auto auto ${corner.left}px`;
    };
    // The messages, which block the page; the reference sheet, open beside it while the learner
    // works, keeps the place of its own.
    const openDialogs = () => [...document.querySelectorAll<HTMLDialogElement>('dialog[open]')]
        .filter((dialog) => dialog.matches(':modal'));
    new MutationObserver((changes) => {
        for (const change of changes) {
            const dialog = change.target as HTMLDialogElement;
            if (dialog.open && change.oldValue === null && dialog.matches(':modal')) {
                place(dialog);
            }
        }
    }).observe(document.body, {subtree: true, attributes: true, attributeFilter: ['open'],
        attributeOldValue: true});
    window.addEventListener('resize', () => openDialogs().forEach(place));
}
