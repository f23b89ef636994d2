/**
 * The document file life cycle: new, save, save as, open and open from a recent path, with the
 * conversions between the store's state and the `TimetableDocument` that a file holds. Each
 * operation completes with true when it has done its work and with false when its question was
 * declined, its dialog cancelled or it failed; failures are logged, never shown.
 */
import { addRecentProject } from './appConfigStore.svelte';
import { confirm, type ConfirmOptions } from './confirmStore.svelte';
import { documentProblem } from './documentCheck';
import { openDialogStart, rememberFolderOf, saveDialogPath } from './dialogFolders';
import { changedOnDisk, fileIdentityOf, rememberFileIdentity } from './fileIdentity';
import { fileNameOf, readJsonFile, writeJsonFile } from './fileIo';
import { invokeHost, logFailure, type FileFilter } from './hostClient';
import {
  dayTabs,
  heldConfig,
  mendNotes,
  selectedDay,
  withDistinctIds,
  withHeldHourTracks,
} from './openedDocument';
import {
  addTrack,
  clearCurrentFilePath,
  closeBlockEditor,
  DEFAULT_CONFIG,
  getAllBlocks,
  getConfig,
  getCurrentDay,
  getCurrentFilePath,
  getDays,
  getTracks,
  markSaved,
  replaceDocument,
} from './timetableStore.svelte';
import type { Block, DocumentState, TimetableConfig, Track } from './timetableTypes';
import { commitPendingEdit, hasUnsavedWork } from './unsavedWork';

/** What a document file holds, its keys in the order they are written. */
export interface TimetableDocument {
  version: 1;
  config: TimetableConfig;
  tracks: readonly Track[];
  blocks: readonly Block[];
  days: readonly string[];
  currentDay: string;
}

const FIRST_DAY = 'Day 1';
const FIRST_TRACK = 'Track 1';

const TIMETABLE_FILTER: FileFilter = { name: 'Timetable', extensions: ['json', 'timetable.json'] };

const CREATE_NEW_QUESTION: ConfirmOptions = {
  title: 'Unsaved Changes',
  message: 'You have unsaved changes. Create a new file anyway?',
  confirmText: 'Create New',
  danger: true,
};

const LOAD_FILE_QUESTION: ConfirmOptions = {
  title: 'Unsaved Changes',
  message: 'You have unsaved changes. Load a different file?',
  confirmText: 'Load File',
  danger: true,
};

/** Asked before a Save would replace what someone else wrote to the document's file. */
export function fileChangedQuestion(path: string): ConfirmOptions {
  return {
    title: 'File Changed on Disk',
    message: `${fileNameOf(path)} was changed by another program since you opened it. Overwrite it with your version?`,
    confirmText: 'Overwrite',
    danger: true,
  };
}

// Counts the replacements of the whole document (new, open, import). A save that completes
// after one must not take the replacing document as saved under its own path.
let replacements = 0;

function documentState(): DocumentState {
  return {
    config: getConfig(),
    tracks: getTracks(),
    blocks: getAllBlocks(),
    days: getDays(),
    currentDay: getCurrentDay(),
  };
}

/**
 * Ends a replacement of the whole document: the new one counts as saved, under the path or
 * untitled when there is none.
 */
export function settleReplacedDocument(path: string | null): void {
  if (path === null) {
    clearCurrentFilePath();
    rememberFileIdentity('', null);
  }
  markSaved(path ?? undefined);
  replacements++;
}

/** The document of the store's current state. */
export function toDocument(): TimetableDocument {
  return { version: 1, ...documentState() };
}

/**
 * The defaults with a file's configuration laid over them. Every position on the board is
 * measured from these hours and steps, so a known key that holds null takes its default, as a
 * missing one does; keys this program does not know come along as they are.
 */
function configOf(file: Record<string, unknown>): TimetableConfig {
  const set = Object.entries(file).filter(
    ([key, value]) => value !== null || !Object.hasOwn(DEFAULT_CONFIG, key),
  );
  return { ...DEFAULT_CONFIG, ...Object.fromEntries(set) };
}

/**
 * Tracks by ascending `order`, tracks of equal order in the file's order. A track without an
 * order cannot be compared with the others, so it keeps its place in the list and the tracks
 * with one are sorted around it.
 */
function inTrackOrder(tracks: readonly Track[]): Track[] {
  const ordered = (track: Track): track is Track & { order: number } =>
    typeof track.order === 'number';
  // Array sorting is stable.
  const sorted = tracks.filter(ordered).sort((a, b) => a.order - b.order);
  let next = 0;
  return tracks.map((track) => (ordered(track) ? (sorted[next++] as Track) : track));
}

function withDay(block: Block): Block {
  return block.day ? block : { ...block, day: FIRST_DAY };
}

/**
 * Loads a parsed document file into the store in one step and closes the block editor. A file
 * whose parts have the wrong types is refused with an error before anything changes; a part that
 * is absent or null keeps what the store holds. Values the board cannot draw and repeated ids
 * are mended on the way in (see `openedDocument`), and every day a block names gets a tab.
 */
export function applyDocument(parsed: unknown): void {
  const problem = documentProblem(parsed);
  if (problem) throw new Error(problem);
  const document = parsed as Partial<Record<keyof TimetableDocument, unknown>>;
  const config = (document.config ?? null) as Record<string, unknown> | null;
  const tracks = (document.tracks ?? null) as Track[] | null;
  const blocks = (document.blocks ?? null) as Block[] | null;
  const read = {
    config: config ? configOf(config) : getConfig(),
    tracks: tracks ? inTrackOrder(tracks) : getTracks(),
    blocks: blocks ? blocks.map(withDay) : getAllBlocks(),
    days: (document.days ?? []) as string[],
    currentDay: document.currentDay,
  };
  const openedBlocks = withDistinctIds(read.blocks);
  const days = dayTabs(read.days, openedBlocks);
  const opened = {
    config: heldConfig(read.config),
    tracks: withDistinctIds(withHeldHourTracks(read.tracks)),
    blocks: openedBlocks,
    days,
    currentDay: selectedDay(days, read.currentDay),
  };
  const notes = mendNotes(read, opened);
  if (notes.length > 0) console.warn('Opened document mended:', notes);
  replaceDocument(opened);
  closeBlockEditor();
}

/** Starts a new document with one track "Track 1", asking first when there are unsaved changes. */
export async function newTimetable(): Promise<boolean> {
  if (hasUnsavedWork() && !(await confirm(CREATE_NEW_QUESTION))) return false;
  replaceDocument({
    config: { ...DEFAULT_CONFIG },
    tracks: [],
    blocks: [],
    days: [FIRST_DAY],
    currentDay: FIRST_DAY,
  });
  closeBlockEditor();
  addTrack(FIRST_TRACK);
  settleReplacedDocument(null);
  return true;
}

// Saves run one after the other from their change check to their noting of what they wrote:
// a second Ctrl+S must not take the first one's write for someone else's.
let saves: Promise<unknown> = Promise.resolve();

function oneSaveAtATime<T>(job: () => Promise<T>): Promise<T> {
  const result = saves.then(job);
  saves = result.catch(() => undefined);
  return result;
}

/**
 * Writes the document to its file; asks for a path with Save As or when it has none. A changed
 * block editor form is saved into the document first; when its checks refuse it, nothing is
 * written. A Save to the document's own path asks first when the file was changed by someone
 * else since this window opened or saved it; "Cancel" writes nothing.
 */
export async function saveTimetable(saveAs = false): Promise<boolean> {
  if (!commitPendingEdit()) return false;
  try {
    const current = getCurrentFilePath();
    const chosen = saveAs || current === null;
    const target = chosen
      ? await invokeHost('chooseFileToSave', {
          options: {
            title: 'Save Timetable',
            defaultPath: saveDialogPath('timetable', 'timetable.json'),
            filters: [TIMETABLE_FILTER],
          },
        })
      : current;
    if (!target) return false;
    const replacementsBefore = replacements;
    const wrote = await oneSaveAtATime(async () => {
      if (
        !chosen &&
        (await changedOnDisk(target)) &&
        !(await confirm(fileChangedQuestion(target)))
      ) {
        return false;
      }
      const written = documentState();
      await writeJsonFile(target, { version: 1, ...written });
      const identity = await fileIdentityOf(target).catch(() => null);
      if (replacements === replacementsBefore) {
        markSaved(target, written);
        rememberFileIdentity(target, identity);
      }
      return true;
    });
    if (!wrote) return false;
    rememberFolderOf('timetable', target);
    await addRecentProject(target);
    return true;
  } catch (error) {
    logFailure('Failed to save JSON:', error);
    return false;
  }
}

async function loadFromPath(path: string): Promise<void> {
  // Taken before the read: a write that comes in between makes the next save ask, never pass.
  const identity = await fileIdentityOf(path);
  applyDocument(await readJsonFile(path));
  settleReplacedDocument(path);
  rememberFileIdentity(path, identity);
  rememberFolderOf('timetable', path);
  await addRecentProject(path);
}

/** Opens a document chosen in the open dialog, asking first when there are unsaved changes. */
export async function openTimetable(): Promise<boolean> {
  if (hasUnsavedWork() && !(await confirm(LOAD_FILE_QUESTION))) return false;
  try {
    const path = await invokeHost('chooseFileToOpen', {
      options: {
        title: 'Open Timetable',
        multiple: false,
        filters: [TIMETABLE_FILTER],
        ...openDialogStart('timetable'),
      },
    });
    if (!path) return false;
    await loadFromPath(path);
    return true;
  } catch (error) {
    logFailure('Failed to load JSON:', error);
    return false;
  }
}

/** Opens the document at a recent path, asking first when there are unsaved changes. */
export async function openTimetableFromPath(path: string): Promise<boolean> {
  if (hasUnsavedWork() && !(await confirm(LOAD_FILE_QUESTION))) return false;
  try {
    await loadFromPath(path);
    return true;
  } catch (error) {
    logFailure('Failed to load from path:', error);
    return false;
  }
}
