/**
 * The failed file operations that the user is told of: an open, a save, a CSV import or export
 * that met an error is logged as before and shown in the window as one message that names the
 * file and the reason, until the user dismisses it. The frame's failure message shows them.
 * A failure that comes while another is shown waits its turn.
 */
import { fileNameOf } from './fileIo';
import { errorText, logFailure } from './hostClient';

export interface FailureNotice {
  title: string;
  message: string;
}

/** The file operations whose failures are shown, by what the user asked for. */
export type FileOperation = 'open' | 'save' | 'import' | 'export';

const WORDING: Record<FileOperation, { title: string; done: string }> = {
  open: { title: 'Could Not Open File', done: 'opened' },
  save: { title: 'Could Not Save File', done: 'saved' },
  import: { title: 'Could Not Import CSV', done: 'imported' },
  export: { title: 'Could Not Export CSV', done: 'exported' },
};

let notices = $state.raw<readonly FailureNotice[]>([]);

/** A reason closed as a sentence: "denied" → "denied.", "denied." stays. */
function sentence(reason: string): string {
  return /[.!?]$/.test(reason) ? reason : `${reason}.`;
}

/**
 * The message of a failure on the file at `path`, or on a file not yet chosen (its dialog
 * failed): `failureNotice('save', '/plans/a.json', 'denied')` →
 * { title: "Could Not Save File", message: "a.json could not be saved: denied." }.
 */
export function failureNotice(
  operation: FileOperation,
  path: string | null,
  error: unknown,
): FailureNotice {
  const { title, done } = WORDING[operation];
  const subject = `${path ? fileNameOf(path) : 'The file'} could not be ${done}`;
  const reason = errorText(error).trim();
  return { title, message: reason ? `${subject}: ${sentence(reason)}` : `${subject}.` };
}

/**
 * Logs a failed file operation with its prefix, as the console has always had it, and shows
 * the user its message. The same message already waiting is not shown twice (two quick saves
 * into a folder that refuses them).
 */
export function reportFailure(
  prefix: string,
  operation: FileOperation,
  path: string | null,
  error: unknown,
): void {
  logFailure(prefix, error);
  const notice = failureNotice(operation, path, error);
  const waiting = notices.some(
    (shown) => shown.title === notice.title && shown.message === notice.message,
  );
  if (!waiting) notices = [...notices, notice];
}

/** The failure shown now, or null. */
export function getFailureNotice(): FailureNotice | null {
  return notices[0] ?? null;
}

/** Takes the shown failure away; the next one waiting, if any, is shown. */
export function dismissFailure(): void {
  notices = notices.slice(1);
}
