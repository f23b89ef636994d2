import { describe, expect, test } from 'vitest';
import { listFocusIndex } from './listKeys';

describe('listFocusIndex', () => {
  // key, focused entry, entries, then where a menu ('wrap') and a Select ('stop') go.
  test.each<[string, number, number, number | null, number | null]>([
    ['ArrowDown', -1, 4, 0, 0],
    ['ArrowDown', 1, 4, 2, 2],
    ['ArrowDown', 3, 4, 0, 3],
    ['ArrowUp', -1, 4, 3, 3],
    ['ArrowUp', 0, 4, 3, 0],
    ['ArrowUp', 2, 4, 1, 1],
    ['Home', 2, 4, 0, 0],
    ['End', 0, 4, 3, 3],
    ['ArrowDown', -1, 0, null, null],
    ['Tab', 1, 4, null, null],
    ['ArrowRight', 1, 4, null, null],
    ['Enter', 1, 4, null, null],
  ])(
    '%s from %i of %i entries goes to %s round the ends, %s stopping at them',
    (key, current, count, wrapped, stopped) => {
      expect(listFocusIndex(key, current, count, 'wrap')).toBe(wrapped);
      expect(listFocusIndex(key, current, count, 'stop')).toBe(stopped);
    },
  );
});
