/**
 * How a list's ends meet the arrow keys: a menu goes round from its last entry to its first,
 * a Select's options stop at either end.
 */
export type ListEnds = 'wrap' | 'stop';

/**
 * The entry of a list that a key moves the focus to, given the focused entry (-1 for none) and
 * the number of entries; null for a key that moves nothing. From no entry, down goes to the
 * first and up to the last: `listFocusIndex('ArrowDown', 2, 3, 'wrap')` → 0,
 * `listFocusIndex('ArrowDown', 2, 3, 'stop')` → 2.
 */
export function listFocusIndex(
  key: string,
  current: number,
  count: number,
  ends: ListEnds,
): number | null {
  if (count === 0) return null;
  switch (key) {
    case 'ArrowDown':
      if (current + 1 < count) return current + 1;
      return ends === 'wrap' ? 0 : count - 1;
    case 'ArrowUp':
      if (current < 0) return count - 1;
      if (current > 0) return current - 1;
      return ends === 'wrap' ? count - 1 : 0;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}
