/**
 * The file name shown for a document path, split at both separators, or "Untitled":
 * `documentName('C:\\Plans\\festival.json')` → "festival.json".
 */
export function documentName(path: string | null): string {
  if (!path) return 'Untitled';
  return path.split(/[/\\]/).pop() || 'Untitled';
}

/**
 * The window title with the unsaved-changes mark:
 * `titleText(true, '/plans/festival.json')` → "* festival.json - DAYLOOM".
 */
export function titleText(unsaved: boolean, path: string | null): string {
  return `${unsaved ? '* ' : ''}${documentName(path)} - DAYLOOM`;
}
