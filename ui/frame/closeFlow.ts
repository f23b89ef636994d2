/** Closing the program from the title bar: the unsaved-changes question and the geometry save. */
import { askConfirm } from '$core/confirmStore.svelte';
import { saveTimetable } from '$core/documentFiles';
import { currentWindowLabel, invokeHost, logFailure } from '$core/hostClient';
import { discardRecoveryCopy } from '$core/recoveryCopy.svelte';
import { hasUnsavedWork } from '$core/unsavedWork';
import { recordWindowState } from './windowGeometry';

/** The longest the geometry save may hold up the close. */
export const CLOSE_TIMEOUT_MS = 500;

function closeWindow(): void {
  invokeHost('closeWindow', { label: currentWindowLabel() }).catch((error: unknown) =>
    logFailure('Failed to close window:', error),
  );
}

/**
 * Saves the window geometry, removes the copy of unsaved work (the work is saved or discarded
 * by now) and closes the window. A geometry save that hangs does not keep the window open: the
 * close goes out after `CLOSE_TIMEOUT_MS` whatever happens.
 */
export async function closeSequence(): Promise<void> {
  const timer = setTimeout(closeWindow, CLOSE_TIMEOUT_MS);
  await Promise.all([recordWindowState(), discardRecoveryCopy()]);
  clearTimeout(timer);
  closeWindow();
}

// Set while a close runs: its question is shown, its save or its geometry save is under way.
let closing = false;

/**
 * The close button, and a close asked of the window through the window manager: with unsaved
 * changes, asks whether to save first. "Save & Close" closes only when the save succeeded;
 * "Discard" closes without saving. Escape or a click beside the question backs out, and a
 * question that another one (Ctrl+N, Ctrl+O) replaced was never answered: in both the window
 * stays open as it is. A request while a close runs is that close's already.
 */
export async function requestClose(): Promise<void> {
  if (closing) return;
  closing = true;
  try {
    if (hasUnsavedWork()) {
      const answer = await askConfirm({
        title: 'Unsaved Changes',
        message: 'You have unsaved changes. Do you want to save before closing?',
        confirmText: 'Save & Close',
        cancelText: 'Discard',
      });
      if (answer === 'replaced' || answer === 'dismissed') return;
      if (answer === 'accepted' && !(await saveTimetable())) return;
    }
    await closeSequence();
  } finally {
    closing = false;
  }
}
