// File access where the browser offers it (the File System Access API of Chromium's browsers):
// Open through the system's open dialog, Save written back to the file opened or chosen, Save As
// through the system's save dialog. Elsewhere a file chooser opens and a save is a download.

// The parts of the API the page uses; TypeScript's DOM library leaves the pickers out.
interface ProgramFilePickerOptions {
    id?: string;
    suggestedName?: string;
    types?: {description: string; accept: Record<string, string[]>}[];
    excludeAcceptAllOption?: boolean;
}
interface FileAccessWindow {
    showOpenFilePicker?: (options: ProgramFilePickerOptions) => Promise<FileSystemFileHandle[]>;
    showSaveFilePicker?: (options: ProgramFilePickerOptions) => Promise<FileSystemFileHandle>;
}

// The program files' type, as the desktop's dialogs filter them.
const programFileTypes = [{description: 'Kestrix : CPU programs',
    accept: {'application/x-kestrix-program': ['.KXP', '.kxp']}}];

class FileAccess {
    private readonly picker = window as unknown as FileAccessWindow;

    // Whether the browser has both pickers: then every file command goes through them.
    available(): boolean {
        return typeof this.picker.showOpenFilePicker === 'function' &&
            typeof this.picker.showSaveFilePicker === 'function';
    }

    // The chosen file, or null when the learner closed the dialog.
    async chooseOpen(): Promise<FileSystemFileHandle | null> {
        try {
            const [handle] = await (this.picker.showOpenFilePicker as
                NonNullable<FileAccessWindow['showOpenFilePicker']>)(
                {id: 'programs', types: programFileTypes});
            return handle ?? null;
        } catch (error) {
            return FileAccess.cancelled(error);
        }
    }

    // The file to save to, proposed under `name`, or null when the learner closed the dialog.
    async chooseSave(name: string): Promise<FileSystemFileHandle | null> {
        try {
            return await (this.picker.showSaveFilePicker as
                NonNullable<FileAccessWindow['showSaveFilePicker']>)(
                {id: 'programs', suggestedName: name, types: programFileTypes});
        } catch (error) {
            return FileAccess.cancelled(error);
        }
    }

    // The file's whole contents replaced by `data`; the browser swaps the file in once it is
    // all written, so a failed write leaves the file as it was.
    async write(handle: FileSystemFileHandle, data: Uint8Array): Promise<void> {
        const stream = await handle.createWritable();
        try {
            await stream.write(data as Uint8Array<ArrayBuffer>);
            await stream.close();
        } catch (error) {
            await stream.abort().catch(() => undefined);
            throw error;
        }
    }

    // A dialog closed without a choice is no failure; anything else is.
    private static cancelled(error: unknown): null {
        if (error instanceof DOMException && error.name === 'AbortError') {
            return null;
        }
        throw error;
    }
}
