/**
 * What the document's file held when this window last read or wrote it (its size and a digest
 * of its bytes, as the host answers them), so that a save can tell whether another window or
 * another program wrote other bytes into the file since.
 */
import { invokeHost } from './hostClient';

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

/**
 * True when the file at the path is no longer the one this window last read or wrote. A file
 * this window knows nothing of, or one that is gone, holds nobody's work that a write would
 * replace.
 */
export async function changedOnDisk(path: string): Promise<boolean> {
  if (known?.path !== path) return false;
  const identity = await fileIdentityOf(path);
  return identity !== null && identity !== known.identity;
}
