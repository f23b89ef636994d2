/**
 * The copy of unsaved work. While the document has unsaved changes, a copy of it, with its file
 * path, what its file held and its saved state, lies in the host's recovery folder, so that the
 * work outlives the end of the page's process (the host then loads the page again) or of the
 * whole program. The host ties the copy to its window: a page that starts finds its own copy
 * again, or adopts the copy of a window that no longer runs, and opens it as unsaved work under
 * its path, so that the title is marked and Save writes where the window wrote before.
 *
 * A change of the document only starts its timer again, so a gesture's pointer steps cost one
 * timer each and the copy is written once the document has been still for `COPY_DELAY_MS`. A new
 * saved state (a save, New, Open, an import) settles the copy at once: it goes when the document
 * is saved, and is written again when edits made during a save keep the document unsaved.
 */
import { untrack } from 'svelte';
import { documentProblem } from './documentCheck';
import { applyDocument, toDocument } from './documentFiles';
import { knownFileIdentity, rememberFileIdentity } from './fileIdentity';
import { readTextFile, writeTextFile } from './fileIo';
import { errorText, invokeHost, logFailure } from './hostClient';
import {
  getCurrentFilePath,
  getSavedDocument,
  hasUnsavedChanges,
  markSaved,
  observeDocument,
} from './timetableStore.svelte';
import type { DocumentState } from './timetableTypes';

/** How long the document stays unchanged before its copy is written. */
export const COPY_DELAY_MS = 1000;

/** What a copy holds, besides `version` 1. */
interface RecoveryCopy {
  path: string | null;
  fileIdentity: string | null;
  saved: DocumentState;
  document: DocumentState;
}

const DOCUMENT_PARTS = ['config', 'tracks', 'blocks', 'days', 'currentDay'] as const;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** What is wrong with one of the two documents of a copy, or null. */
function partProblem(value: unknown, name: string): string | null {
  if (!isRecord(value)) return `${name} should be an object`;
  const missing = DOCUMENT_PARTS.find((part) => value[part] === undefined || value[part] === null);
  if (missing) return `${name}.${missing} is missing`;
  const problem = documentProblem(value);
  return problem && `${name}: ${problem}`;
}

/** The copy a parsed file holds; throws with the reason when it holds none. */
function copyOf(parsed: unknown): RecoveryCopy {
  if (!isRecord(parsed) || parsed.version !== 1) throw new Error('not a copy of unsaved work');
  const { path, fileIdentity } = parsed;
  if (path !== null && typeof path !== 'string') throw new Error('path should be a text or null');
  if (fileIdentity !== null && typeof fileIdentity !== 'string') {
    throw new Error('fileIdentity should be a text or null');
  }
  const problem = partProblem(parsed.saved, 'saved') ?? partProblem(parsed.document, 'document');
  if (problem) throw new Error(problem);
  return parsed as unknown as RecoveryCopy;
}

/** Where this window's copy lies, once the host has said so; null while copies cannot be kept. */
let copyPath: string | null = null;
/** Whether a copy of this window may be on disk. */
let kept = false;
let timer: ReturnType<typeof setTimeout> | undefined;
// Writes and removals run one after the other, so a removal is never overtaken by a write.
let work: Promise<void> = Promise.resolve();

function afterWork(job: () => Promise<void>): Promise<void> {
  const next = work.then(job).catch((error: unknown) => {
    logFailure('Failed to keep a copy of unsaved work:', error);
  });
  work = next;
  return next;
}

// The saved state changes only at a save, New, Open or an import: its text is made once.
let savedText: { of: DocumentState; text: string } | null = null;

function copyText(): string {
  const saved = getSavedDocument();
  if (savedText?.of !== saved) savedText = { of: saved, text: JSON.stringify(saved) };
  const path = getCurrentFilePath();
  const known = knownFileIdentity();
  const identity = known && known.path === path ? known.identity : null;
  return `{"version":1,"path":${JSON.stringify(path)},"fileIdentity":${JSON.stringify(identity)},"saved":${savedText.text},"document":${JSON.stringify(toDocument())}}`;
}

async function removeCopy(): Promise<void> {
  if (copyPath === null || !kept) return;
  await invokeHost('removeRecoveryCopy', {});
  kept = false;
}

/** Writes the copy while the document has unsaved changes, and removes it once it has none. */
function settle(): Promise<void> {
  clearTimeout(timer);
  timer = undefined;
  return afterWork(async () => {
    if (copyPath === null) return;
    if (!hasUnsavedChanges()) return removeCopy();
    kept = true;
    await writeTextFile(copyPath, copyText());
  });
}

/**
 * Opens the copy as unsaved work. A copy that cannot be read is set aside with its reason and
 * the page starts as usual; when even that fails, no copy is kept from here on, so that the
 * unreadable one is neither replaced nor removed.
 */
async function restore(path: string): Promise<void> {
  let copy: RecoveryCopy;
  try {
    copy = copyOf(JSON.parse(await readTextFile(path, 'document')));
  } catch (error) {
    const reason = errorText(error);
    try {
      const aside = await invokeHost('setRecoveryCopyAside', { reason });
      logFailure('Failed to restore unsaved work:', `${reason}; the copy is kept as ${aside}`);
      copyPath = path;
    } catch (failure) {
      logFailure(
        'Failed to restore unsaved work:',
        `${reason}; the copy stays at ${path}, as it could not be set aside: ${errorText(failure)}`,
      );
    }
    return;
  }
  applyDocument(copy.document);
  markSaved(copy.path ?? undefined, copy.saved);
  if (copy.path !== null) rememberFileIdentity(copy.path, copy.fileIdentity);
  copyPath = path;
  kept = true;
}

function keepCopies(): void {
  let lastSaved: DocumentState | null = null;
  $effect.root(() => {
    $effect(() => {
      observeDocument();
      const saved = getSavedDocument();
      untrack(() => {
        if (saved !== lastSaved) {
          lastSaved = saved;
          void settle();
          return;
        }
        clearTimeout(timer);
        timer = setTimeout(() => void settle(), COPY_DELAY_MS);
      });
    });
  });
}

let started = false;

/**
 * Asks the host where this window keeps its copy, opens a copy that is there as unsaved work,
 * and from then on keeps the copy as the document changes; once per page. Never rejects;
 * failures are logged.
 */
export async function startRecoveryCopy(): Promise<void> {
  if (started) return;
  started = true;
  try {
    const claimed = await invokeHost('claimRecoveryCopy', {});
    if (claimed.found) await restore(claimed.path);
    else copyPath = claimed.path;
  } catch (error) {
    logFailure('Failed to restore unsaved work:', error);
  }
  keepCopies();
}

/**
 * Removes the copy as the window closes, its work saved or discarded. A change made after it
 * (the window stayed open) keeps a copy again.
 */
export function discardRecoveryCopy(): Promise<void> {
  clearTimeout(timer);
  timer = undefined;
  return afterWork(removeCopy);
}
