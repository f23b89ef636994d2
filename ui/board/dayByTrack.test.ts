import { describe, expect, test } from 'vitest';
import { calculateBlockLayouts, findOverlaps } from '$core/overlapEngine';
import type { Block } from '$core/timetableTypes';
import {
  blocksOfTrack,
  dayByTrack,
  layoutsOfTrack,
  overlappingIdsOfTrack,
  overlapsOfTrack,
  trackHoldsBlock,
  type DayByTrack,
} from './dayByTrack';

function block(id: string, trackId: string, startMinutes: number, endMinutes: number): Block {
  return { id, trackId, title: id, startMinutes, endMinutes, day: 'Day 1' };
}

// Track a holds two overlapping blocks, b one, c two that touch.
const DAY: readonly Block[] = [
  block('a1', 'a', 600, 720),
  block('b1', 'b', 600, 660),
  block('a2', 'a', 660, 780),
  block('c1', 'c', 600, 660),
  block('c2', 'c', 660, 720),
];

function replaced(list: readonly Block[], id: string, patch: Partial<Block>): Block[] {
  return list.map((b) => (b.id === id ? { ...b, ...patch } : b));
}

/** Everything the board hands the column of a track. */
function handed(day: DayByTrack, trackId: string) {
  return [
    blocksOfTrack(day, trackId),
    overlapsOfTrack(day, trackId),
    overlappingIdsOfTrack(day, trackId),
    layoutsOfTrack(day, trackId),
  ] as const;
}

describe('dayByTrack', () => {
  test('hands each track its own blocks, regions, conflicting ids and columns', () => {
    const day = dayByTrack(null, DAY);
    const [blocks, regions, ids, layouts] = handed(day, 'a');
    expect(blocks.map((b) => b.id)).toEqual(['a1', 'a2']);
    expect(regions).toEqual(findOverlaps(DAY).filter((r) => r.trackId === 'a'));
    expect([...ids]).toEqual(['a1', 'a2']);
    const all = calculateBlockLayouts(DAY);
    expect(layouts.get('a2')).toEqual(all.get('a2'));
    expect(layouts.get('a2')).toMatchObject({ column: 1, totalColumns: 2 });
    expect(layouts.has('b1')).toBe(false);
    expect(overlappingIdsOfTrack(day, 'c').size).toBe(0);
    expect(blocksOfTrack(day, 'empty')).toEqual([]);
  });

  test.each<[string, (list: readonly Block[]) => Block[], string[], string[]]>([
    ['a resize step in a', (l) => replaced(l, 'a2', { endMinutes: 795 }), ['a'], ['b', 'c']],
    ['a move from c to b', (l) => replaced(l, 'c2', { trackId: 'b' }), ['b', 'c'], ['a']],
    ['a new block in b', (l) => [...l, block('b2', 'b', 700, 760)], ['b'], ['a', 'c']],
    ['a block of c deleted', (l) => l.filter((b) => b.id !== 'c1'), ['c'], ['a', 'b']],
    ['the same records in a new list', (l) => l.slice(), [], ['a', 'b', 'c']],
  ])('after %s only %o get new lists; %o keep theirs', (_, change, changed, kept) => {
    const before = dayByTrack(null, DAY);
    const handedBefore = new Map(['a', 'b', 'c'].map((t) => [t, handed(before, t)]));
    const next = change(DAY);
    const after = dayByTrack(before, next);
    for (const trackId of kept) {
      handed(after, trackId).forEach((value, i) =>
        expect(value).toBe(handedBefore.get(trackId)?.[i]),
      );
    }
    expect([...after.changed].sort()).toEqual(changed);
    expect(after.base).toBe(before.serial);
    for (const trackId of changed) {
      expect(blocksOfTrack(after, trackId)).not.toBe(handedBefore.get(trackId)?.[0]);
      expect(blocksOfTrack(after, trackId)).toEqual(next.filter((b) => b.trackId === trackId));
    }
    // The split answers what a fresh split of the new day answers.
    const fresh = dayByTrack(null, next);
    const content = (day: DayByTrack, trackId: string) => {
      const [blocks, regions, ids, layouts] = handed(day, trackId);
      return [blocks, regions, [...ids], [...layouts]];
    };
    for (const trackId of ['a', 'b', 'c']) {
      expect(content(after, trackId)).toEqual(content(fresh, trackId));
    }
  });

  test('a resize step that ends an overlap clears the conflict of that track only', () => {
    const before = dayByTrack(null, DAY);
    const after = dayByTrack(before, replaced(DAY, 'a1', { endMinutes: 660 }));
    expect(overlapsOfTrack(after, 'a')).toEqual([]);
    expect(overlappingIdsOfTrack(after, 'a').size).toBe(0);
    expect(layoutsOfTrack(after, 'a').get('a2')).toMatchObject({ column: 0, totalColumns: 1 });
    expect(layoutsOfTrack(after, 'b')).toBe(layoutsOfTrack(before, 'b'));
  });

  test('a track whose last block of the day goes is named as changed and left empty', () => {
    const before = dayByTrack(null, DAY);
    const after = dayByTrack(
      before,
      DAY.filter((b) => b.id !== 'b1'),
    );
    expect(after.changed).toEqual(['b']);
    expect(blocksOfTrack(after, 'b')).toEqual([]);
    expect(layoutsOfTrack(after, 'b').size).toBe(0);
  });

  test('the same list gives the same split', () => {
    const day = dayByTrack(null, DAY);
    expect(dayByTrack(day, DAY)).toBe(day);
  });

  test('knows which blocks are on the day', () => {
    const day = dayByTrack(null, DAY);
    expect(trackHoldsBlock(day, 'c', 'c2')).toBe(true);
    expect(trackHoldsBlock(day, 'a', 'c2')).toBe(false);
    expect(trackHoldsBlock(dayByTrack(day, DAY.slice(0, 3)), 'c', 'c2')).toBe(false);
  });
});
