/**
 * What the document's file held when this window last read or wrote it (its size and a digest
 * of its bytes, as the host answers them), so that a save can tell whether another window or
 * another program wrote other bytes into the file since.
 */
import { writeJsonFile } from './fileIo';
import { CHANGED_ON_DISK, errorText, invokeHost } from './hostClient';

let known: { path: string; identity: string } | null = null;

/** What the file at the path holds now, or null when nothing is there. */
export function fileIdentityOf(path: string): Promise<string | null> {
  return invokeHost('queryFileIdentity', { path });
}

/** The file and what it held when this window last read or wrote it, or null. */
export function knownFileIdentity(): { path: string; identity: string } | null {
  return known;
}

/** Remembers the identity the file had when it was read or written; null forgets it. */
export function rememberFileIdentity(path: string, identity: string | null): void {
  known = identity === null ? null : { path, identity };
}

/** What `writeJsonUnlessChanged` answers when the file holds someone else's bytes. */
export const CHANGED = Symbol('changed on disk');

/**
 * Writes the value as a JSON file and answers the identity the file has then. A file that this
 * window read or wrote is replaced only while it still holds what this window last found there
 * (or nothing, as a file that is gone holds nobody's work): the host compares and replaces in
 * one step that no other window's write can come between, and when the file holds other bytes
 * it writes nothing and this answers `CHANGED`. A file this window knows nothing of is written
 * as it stands.
 */
export async function writeJsonUnlessChanged(
  path: string,
  value: unknown,
): Promise<string | null | typeof CHANGED> {
  if (known?.path !== path) return writeJsonReplacing(path, value);
  try {
    return await writeJsonFile(path, value, known.identity);
  } catch (error) {
    if (errorText(error).startsWith(CHANGED_ON_DISK)) return CHANGED;
    throw error;
  }
}

/** Writes the value as a JSON file over whatever it holds; answers the identity it has then. */
export async function writeJsonReplacing(path: string, value: unknown): Promise<string | null> {
  await writeJsonFile(path, value);
  return fileIdentityOf(path).catch(() => null);
}
