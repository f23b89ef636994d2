/** The recent documents as the toolbar lists them: their names and whether their files exist. */
import { invokeHost, logFailure } from '$core/hostClient';

/**
 * Asks the host whether each path exists, one path after the other, and answers the whole map
 * at once. A check that fails (a loop of links, a folder that may not be searched) leaves its
 * path unanswered, so the entry shows as present: calling such a file gone would be untrue, and
 * opening it tells the user the real reason.
 */
export async function checkRecentFiles(paths: readonly string[]): Promise<Map<string, boolean>> {
  const status = new Map<string, boolean>();
  for (const path of paths) {
    try {
      status.set(path, await invokeHost('fileExists', { path }));
    } catch (error) {
      logFailure('Failed to check recent file:', error);
    }
  }
  return status;
}
