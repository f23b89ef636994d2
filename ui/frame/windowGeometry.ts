/**
 * Saving the main window's outer frame when the program closes and putting it back at start,
 * in physical pixels, through the settings file.
 */
import { getWindowState, isAppConfigReady, saveWindowState } from '$core/appConfigStore.svelte';
import { currentWindowLabel, invokeHost, logFailure } from '$core/hostClient';

/** How long the restore waits, once, for settings that are still loading. */
export const SETTINGS_WAIT_MS = 100;

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/**
 * Puts the window where the settings say: maximized, or at the saved position and then the
 * saved size. Without saved geometry the window stays where the host placed it. Completes
 * with whether the window was maximized by it.
 */
export async function restoreWindowState(): Promise<boolean> {
  if (!isAppConfigReady()) await delay(SETTINGS_WAIT_MS);
  const saved = isAppConfigReady() ? getWindowState() : null;
  if (!saved) return false;
  const label = currentWindowLabel();
  try {
    if (saved.maximized) {
      await invokeHost('maximizeWindow', { label });
      return true;
    }
    await invokeHost('moveWindowTo', { label, value: { Physical: { x: saved.x, y: saved.y } } });
    await invokeHost('resizeWindowTo', {
      label,
      value: { Physical: { width: saved.width, height: saved.height } },
    });
  } catch (error) {
    logFailure('Failed to restore window state:', error);
  }
  return false;
}

/**
 * Reads the window's outer position, outer size and maximized state, one after the other, and
 * stores them in the settings file. A failed query stores nothing.
 */
export async function recordWindowState(): Promise<void> {
  const label = currentWindowLabel();
  let position, size, maximized;
  try {
    position = await invokeHost('queryOuterPosition', { label });
    size = await invokeHost('queryOuterSize', { label });
    maximized = await invokeHost('queryMaximized', { label });
  } catch (error) {
    logFailure('Failed to save window state:', error);
    return;
  }
  await saveWindowState({
    x: position.x,
    y: position.y,
    width: size.width,
    height: size.height,
    maximized,
  });
}
