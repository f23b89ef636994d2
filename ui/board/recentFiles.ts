/** The recent documents as the toolbar lists them: their names and whether their files exist. */
import { invokeHost, logFailure } from '$core/hostClient';

/**
 * Asks the host whether each path exists, one path after the other, and answers the whole map
 * at once. A refused or failed check counts as a missing file.
 */
export async function checkRecentFiles(paths: readonly string[]): Promise<Map<string, boolean>> {
  const status = new Map<string, boolean>();
  for (const path of paths) {
    try {
      status.set(path, await invokeHost('fileExists', { path }));
    } catch (error) {
      logFailure('Failed to check recent file:', error);
      status.set(path, false);
    }
  }
  return status;
}
