/**
 * Unsaved work beyond the document: an open form (the block editor's) whose edits have not
 * reached the store yet. The document operations consult it, so a save takes the form's edit
 * along and a new document, an open, an import or the close ask before they drop it.
 */
import { hasUnsavedChanges } from './timetableStore.svelte';

/** A form whose edits are not in the document yet. */
export interface PendingEdit {
  /** True while the form differs from how it was last filled. */
  isChanged(): boolean;
  /** Runs the form's own save; false when its checks refused it (the form then says why). */
  commit(): boolean;
}

let pending: PendingEdit | null = null;

/**
 * Registers the form that may hold edits; the answer unregisters it again (and only it), so
 * `$effect(() => registerPendingEdit(form))` follows the form's life.
 */
export function registerPendingEdit(edit: PendingEdit): () => void {
  pending = edit;
  return () => {
    if (pending === edit) pending = null;
  };
}

/** True when the document has unsaved changes or a form holds an edit not yet in it. */
export function hasUnsavedWork(): boolean {
  return hasUnsavedChanges() || (pending?.isChanged() ?? false);
}

/** Brings a changed form's edit into the document; false when the form refused to save. */
export function commitPendingEdit(): boolean {
  if (!pending?.isChanged()) return true;
  return pending.commit();
}
