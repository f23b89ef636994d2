/**
 * The list of recent documents, most recent first, and the changes one window makes to it.
 * Two windows share the settings file, so a window's change is laid over the list that the file
 * holds when it writes, not over the one it read at start: no window drops the other's entries.
 */

export const MAX_RECENT_PROJECTS = 10;

/** One window's change of the list: a path opened or saved, a path removed, or all cleared. */
export type RecentEdit = { put: string } | { remove: string } | 'clear';

/**
 * The list after an edit, newest first, without repeats, at most `MAX_RECENT_PROJECTS` long:
 * `applyRecentEdit(['/b', '/a'], { put: '/a' })` → ['/a', '/b']; no edit only tidies the list.
 * Paths are compared as exact texts.
 */
export function applyRecentEdit(list: readonly string[], edit?: RecentEdit): string[] {
  const distinct = [...new Set(list)];
  if (edit === 'clear') return [];
  if (edit === undefined) return distinct.slice(0, MAX_RECENT_PROJECTS);
  if ('remove' in edit) return distinct.filter((entry) => entry !== edit.remove);
  const others = distinct.filter((entry) => entry !== edit.put);
  return [edit.put, ...others].slice(0, MAX_RECENT_PROJECTS);
}
