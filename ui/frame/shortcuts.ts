/** The document operations that have a keyboard shortcut on every page. */
export type Shortcut = 'save' | 'saveAs' | 'new' | 'open';

type KeyPress = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'shiftKey'>;

/**
 * The shortcut a key press asks for, or null for a key that passes untouched. Only Ctrl and,
 * for "s", Shift are looked at: `shortcutFor({ key: 'N', ctrlKey: true, shiftKey: true })` → "new".
 */
export function shortcutFor({ key, ctrlKey, shiftKey }: KeyPress): Shortcut | null {
  if (!ctrlKey) return null;
  switch (key.toLowerCase()) {
    case 's':
      return shiftKey ? 'saveAs' : 'save';
    case 'n':
      return 'new';
    case 'o':
      return 'open';
    default:
      return null;
  }
}
