// The block editor's form as unsaved work. The document's own unsaved-changes check cannot see
// what is typed into the open panel, so the shortcuts that save and the questions that guard
// against losing work ask here as well.

/** What the panel lends: whether its open form was changed, and its Save. */
export interface EditorDraft {
  isDirty: () => boolean;
  save: () => boolean;
}

let attached = $state.raw<EditorDraft | null>(null);

/** Makes the panel's form the one answered for; the returned function takes it back. */
export function attachEditorDraft(draft: EditorDraft): () => void {
  attached = draft;
  return () => {
    if (attached === draft) attached = null;
  };
}

/** True while the panel is open with a form that differs from how it was filled. Observable. */
export function isEditorDraftDirty(): boolean {
  return attached?.isDirty() ?? false;
}

/**
 * Runs the panel's Save as its button does. True when the form passed its checks and was handed
 * to the owner (synchronously, so the store holds it on return) and the panel hid; false when a
 * check failed, leaving the panel open with its error line, or when no panel is open.
 */
export function saveEditorDraft(): boolean {
  return attached?.save() ?? false;
}
