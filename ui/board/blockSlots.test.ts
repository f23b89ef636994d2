import { describe, expect, test } from 'vitest';
import type { Block } from '$core/timetableTypes';
import { assignSlots, type BlockSlots } from './blockSlots';

const block = (id: string, title = id): Block => ({
  id,
  trackId: 't1',
  title,
  startMinutes: 600,
  endMinutes: 660,
  day: 'Day 1',
});
const list = (ids: string) => [...ids].map((id) => block(id));
const always = () => true;

/** The keys of `next` drawn after `first`, written as the indices of `first`'s keys, or "new". */
function keysAfter(
  first: Block[],
  next: Block[],
  takesOver: Parameters<typeof assignSlots>[2] = always,
): (number | 'new')[] {
  const drawn = assignSlots(first, null, always);
  const slots = assignSlots(next, drawn, takesOver);
  return slots.keys.map((key) => (drawn.keys.includes(key) ? drawn.keys.indexOf(key) : 'new'));
}

describe('assignSlots', () => {
  test.each<[string, Block[], Block[], (number | 'new')[]]>([
    [
      'an edited block keeps its key',
      list('abc'),
      [block('a'), block('b', 'B'), block('c')],
      [0, 1, 2],
    ],
    ['a block added in the middle gets a new one', list('abc'), list('axbc'), [0, 'new', 1, 2]],
    ['a removed block takes its key along', list('abc'), list('ac'), [0, 2]],
    ['a reordered list keeps each key with its block', list('abc'), list('cab'), [2, 0, 1]],
    ['a list of other blocks takes the keys in order', list('abc'), list('xy'), [0, 1]],
    [
      'a longer list of other blocks gets new keys past the drawn',
      list('ab'),
      list('xyz'),
      [0, 1, 'new'],
    ],
    ['one block in common keeps keys by id', list('abc'), list('xyb'), ['new', 'new', 1]],
  ])('%s', (_, first, next, expected) => {
    expect(keysAfter(first, next)).toEqual(expected);
  });

  test('a block of another list takes over a key only where it is allowed to', () => {
    const asked: [string, string, number][] = [];
    const keys = keysAfter(list('abc'), list('xyz'), (next, drawn, index) => {
      asked.push([next.id, drawn.id, index]);
      return index !== 1;
    });
    expect(keys).toEqual([0, 'new', 2]);
    expect(asked).toEqual([
      ['x', 'a', 0],
      ['y', 'b', 1],
      ['z', 'c', 2],
    ]);
  });

  test('repeated ids get keys of their own that last from one list to the next', () => {
    let slots: BlockSlots = assignSlots(list('aab'), null, always);
    const [a1, a2, b] = slots.keys;
    expect(new Set(slots.keys).size).toBe(3);
    slots = assignSlots([block('a', 'edited'), block('a'), block('b'), block('a')], slots, always);
    expect(slots.keys.slice(0, 3)).toEqual([a1, a2, b]);
    expect(new Set(slots.keys).size).toBe(4);
  });

  test('a first list gets new keys, unlike those of any other list', () => {
    const one = assignSlots(list('ab'), null, always);
    const two = assignSlots(list('ab'), null, always);
    expect(two.keys.some((key) => one.keys.includes(key))).toBe(false);
  });
});
