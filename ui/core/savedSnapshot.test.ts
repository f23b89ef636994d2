import { describe, expect, test } from 'vitest';
import { byDayAndTrack, entryOf, groupByDayAndTrack, setEntry } from './dayTrackIndex';
import {
  differsFromSaved,
  listsDiffering,
  sameContent,
  sameRecords,
  type CurrentDocument,
  type SavedDocument,
} from './savedSnapshot';
import type { Block, DocumentState } from './timetableTypes';

function block(id: string, trackId: string, endMinutes = 660, day = 'Mon'): Block {
  return { id, trackId, title: id, startMinutes: 600, endMinutes, day };
}

const DOCUMENT: DocumentState = {
  config: { startHour: 12, endHour: 24, timeResolution: 15, pixelsPerHour: 80 },
  tracks: [
    { id: 'a', name: 'A', order: 0 },
    { id: 'b', name: 'B', order: 1 },
  ],
  blocks: [block('x', 'a'), block('y', 'b'), block('z', 'a', 720, 'Tue')],
  days: ['Mon', 'Tue'],
  currentDay: 'Mon',
};

function savedOf(document: DocumentState): SavedDocument {
  return { ...document, lists: groupByDayAndTrack(document.blocks) };
}

/** The document of now as the store would show it, its lists grouped from its blocks. */
function currentOf(document: DocumentState): CurrentDocument {
  const lists = groupByDayAndTrack(document.blocks);
  return {
    ...document,
    list: (day, trackId) => entryOf(lists, day, trackId) ?? [],
    allBlocks: () => document.blocks,
  };
}

function touchedAt(...entries: [string, string][]) {
  const touched = byDayAndTrack<true>();
  for (const [day, trackId] of entries) setEntry(touched, day, trackId, true);
  return touched;
}

describe('sameContent and sameRecords', () => {
  const record = { a: 1, b: [2] };

  test.each<[string, unknown, unknown, boolean]>([
    ['the same record', record, record, true],
    ['an equal copy', { a: 1, b: [2] }, record, true],
    ['fields in another order', { b: [2], a: 1 }, record, false],
    ['another value', { a: 2, b: [2] }, record, false],
    ['equal texts', 'Mon', 'Mon', true],
    ['other texts', 'Mon', 'Tue', false],
  ])('%s: %s', (_, current, saved, same) => {
    expect(sameContent(current, saved)).toBe(same);
  });

  test.each<[string, unknown[], boolean]>([
    ['equal copies in order', [{ a: 1 }, { a: 2 }], true],
    ['another order', [{ a: 2 }, { a: 1 }], false],
    ['one more', [{ a: 1 }, { a: 2 }, { a: 3 }], false],
    ['one record changed', [{ a: 1 }, { a: 3 }], false],
  ])('lists: %s → %s', (_, current, same) => {
    expect(sameRecords(current, [{ a: 1 }, { a: 2 }])).toBe(same);
  });
});

describe('listsDiffering', () => {
  test('names the lists that hold other blocks, in either map, by identity of the blocks', () => {
    const saved = groupByDayAndTrack(DOCUMENT.blocks);
    const [x, y, z] = DOCUMENT.blocks as [Block, Block, Block];
    // Mon/a holds an equal copy of x, Mon/b is a new list of the same block, Tue/a is gone and
    // Tue/b is new.
    const current = groupByDayAndTrack([{ ...x }, y, block('w', 'b', 660, 'Tue')]);
    expect(entryOf(current, 'Mon', 'b')).not.toBe(entryOf(saved, 'Mon', 'b'));
    const differing = listsDiffering(current, saved);
    expect([...differing].map(([day, tracks]) => [day, [...tracks.keys()]])).toEqual([
      ['Mon', ['a']],
      ['Tue', ['b', 'a']],
    ]);
    expect(listsDiffering(groupByDayAndTrack([x, y, z]), saved).size).toBe(0);
  });
});

describe('differsFromSaved', () => {
  const saved = savedOf(DOCUMENT);
  const [x, y, z] = DOCUMENT.blocks as [Block, Block, Block];

  test.each<[string, Partial<DocumentState>, [string, string][] | null, boolean]>([
    ['nothing changed', {}, [], false],
    ['an equal copy of the config', { config: { ...DOCUMENT.config } }, [], false],
    ['the zoom', { config: { ...DOCUMENT.config, pixelsPerHour: 100 } }, [], true],
    ['the selected day', { currentDay: 'Tue' }, [], true],
    ['a day added', { days: ['Mon', 'Tue', 'Wed'] }, [], true],
    [
      'a track renamed',
      { tracks: [{ id: 'a', name: 'Main', order: 0 }, DOCUMENT.tracks[1]!] },
      [],
      true,
    ],
    [
      'a touched list with a longer block',
      { blocks: [block('x', 'a', 675), y, z] },
      [['Mon', 'a']],
      true,
    ],
    ['a touched list taken back by hand', { blocks: [{ ...x }, y, z] }, [['Mon', 'a']], false],
    ['a block gone from a touched list', { blocks: [x, z] }, [['Mon', 'b']], true],
    // Only touched lists are compared: the store touches every list it changes.
    [
      'a change in a list not touched',
      { blocks: [block('x', 'a', 675), y, z] },
      [['Mon', 'b']],
      false,
    ],
    ['a replaced document in another order', { blocks: [y, x, z] }, null, true],
    [
      'a replaced document of equal copies',
      { blocks: [{ ...x }, { ...y }, { ...z }] },
      null,
      false,
    ],
  ])('%s → %s', (_, change, touched, differs) => {
    const current = currentOf({ ...DOCUMENT, ...change });
    const lists = touched === null ? null : touchedAt(...touched);
    expect(differsFromSaved(current, saved, lists)).toBe(differs);
  });
});
