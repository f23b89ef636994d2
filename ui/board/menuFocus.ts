/**
 * The entry of a menu that a key moves the focus to, given the focused entry (-1 for none) and
 * the number of entries; null for a key that moves nothing. Up and down wrap around:
 * `menuFocusIndex('ArrowDown', 2, 3)` → 0.
 */
export function menuFocusIndex(key: string, current: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case 'ArrowDown':
      return (current + 1) % count;
    case 'ArrowUp':
      return current < 0 ? count - 1 : (current - 1 + count) % count;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}
