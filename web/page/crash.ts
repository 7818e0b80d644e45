// The crash routine's save, as the desktop's: a program with a file's name is saved through
// Save (a download under that name), any other under the desktop's crash file name. A page
// writes to no folder, so the program also stays in the page's own storage, and the crash text
// names both places.

// The desktop's crash file, as a download's name.
const crashFileName = 'cpu1.kxp';
// Where the crashed program is kept; the next crash replaces it.
const crashedKey = 'kestrix-cpu.crashed';

interface CrashedProgram {
    name: string;
    program: string; // the program file's bytes in base64
}

// Saves the machine's program and returns where it went, as the crash text names it.
function crashSave(machine: Machine, fileName: string | null): string {
    const name = fileName ?? crashFileName;
    const data = machine.programBytes();
    let kept = true;
    try {
        const crashed: CrashedProgram = {name, program: btoa(latin1(data))};
        localStorage.setItem(crashedKey, JSON.stringify(crashed));
    } catch {
        kept = false; // storage full or shut off: the download still holds the program
    }
    // The crash message is on the screen first: the download begins with the frame after it.
    requestAnimationFrame(() => requestAnimationFrame(() => download(name, data)));
    return kept ? `the page's storage and your downloads as ${name}` : `your downloads as ${name}`;
}

// The crashed program the page's storage keeps, or null when there is none (or it is damaged).
function keptCrash(): {name: string; program: Uint8Array} | null {
    try {
        const kept = localStorage.getItem(crashedKey);
        if (kept === null) {
            return null;
        }
        const crashed = JSON.parse(kept) as CrashedProgram;
        if (typeof crashed.name !== 'string' || typeof crashed.program !== 'string') {
            return null;
        }
        return {name: crashed.name, program: bytes(atob(crashed.program))};
    } catch {
        return null;
    }
}

function crashText(message: string, where: string): string {
    return `Your CPU has crashed, returning error message: "${message}" ` +
        `Your program was saved to ${where}.`;
}
