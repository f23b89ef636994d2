/**
 * Saving the main window's outer frame when the program closes and putting it back at start,
 * in physical pixels, through the settings file.
 */
import { getWindowState, saveWindowState, whenAppConfigReady } from '$core/appConfigStore.svelte';
import { currentWindowLabel, invokeHost, logFailure } from '$core/hostClient';

/**
 * Puts the window where the settings say: maximized, or at the saved position and then the
 * saved size. Without saved geometry the window stays where the host placed it. Completes
 * with whether the window was maximized by it.
 */
export async function restoreWindowState(): Promise<boolean> {
  // The settings are read from disk while the window opens. A fixed wait for them would give up
  // on a busy machine and open the window at the host's default place, so this waits for them;
  // their loading always ends, even when it fails.
  await whenAppConfigReady();
  const saved = getWindowState();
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
