/**
 * The folder each file dialog starts in. A dialog opens where the document in hand lives, else
 * where a file of its kind was last opened or written in this session, else wherever the host
 * starts dialogs that name no folder (the home folder). Without this the desktop's chooser opens
 * in the folder the program happened to be started from.
 */
import { getCurrentFilePath } from './timetableStore.svelte';

/** The two kinds of file the page exchanges, each with its own last folder. */
export type FileKind = 'timetable' | 'csv';

/**
 * The folder that holds a file: `folderOf('/home/ana/plans/festival.json')` → "/home/ana/plans",
 * `folderOf('/festival.json')` → "/".
 */
export function folderOf(path: string): string {
  const end = path.lastIndexOf('/');
  return end <= 0 ? '/' : path.slice(0, end);
}

/**
 * Where a dialog starts: `startFolder('/plans/a.json', '/csv')` → "/plans",
 * `startFolder(null, '/csv')` → "/csv", `startFolder(null, undefined)` → null (none named).
 */
export function startFolder(
  documentPath: string | null,
  lastFolder: string | undefined,
): string | null {
  if (documentPath) return folderOf(documentPath);
  return lastFolder ?? null;
}

/**
 * The save dialog's suggestion: the name alone when no folder is known, else the name inside
 * the folder: `suggestedPath('/plans', 'timetable.csv')` → "/plans/timetable.csv".
 */
export function suggestedPath(folder: string | null, name: string): string {
  if (folder === null) return name;
  return folder.endsWith('/') ? folder + name : `${folder}/${name}`;
}

// Lives as long as the page: a fresh start begins again at the home folder.
const lastFolders = new Map<FileKind, string>();

function dialogFolder(kind: FileKind): string | null {
  return startFolder(getCurrentFilePath(), lastFolders.get(kind));
}

/** The save dialog's `defaultPath` for a file of this kind: the suggested name in its folder. */
export function saveDialogPath(kind: FileKind, name: string): string {
  return suggestedPath(dialogFolder(kind), name);
}

/** The open dialog's starting folder for a file of this kind, as options to spread in. */
export function openDialogStart(kind: FileKind): { defaultPath?: string } {
  const folder = dialogFolder(kind);
  return folder === null ? {} : { defaultPath: folder };
}

/** Notes that a file of this kind was opened or written at the path. */
export function rememberFolderOf(kind: FileKind, path: string): void {
  lastFolders.set(kind, folderOf(path));
}
