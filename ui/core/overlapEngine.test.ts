import { describe, expect, test } from 'vitest';
import { calculateBlockLayoutsReference, findOverlapsReference } from './testing/overlapReference';
import { benchmarkDocument, edgeCaseSchedule, seededRandom } from './testing/scheduleFixtures';
import type { Block, TimedBlock } from './timetableTypes';
import {
  calculateBlockLayouts,
  findOverlaps,
  overlappingIds,
  overlapStretches,
  trackLayout,
} from './overlapEngine';

function block(id: string, startMinutes: number, endMinutes: number, trackId = 't1'): Block {
  return { id, trackId, title: id, startMinutes, endMinutes, day: 'Day 1' };
}

describe('findOverlaps', () => {
  test.each([
    [
      'regions with different bounds are not merged',
      [block('a', 600, 720), block('b', 660, 780), block('c', 690, 840)],
      [
        { trackId: 't1', startMinutes: 660, endMinutes: 720, blockIds: ['a', 'b'] },
        { trackId: 't1', startMinutes: 690, endMinutes: 720, blockIds: ['a', 'c'] },
        { trackId: 't1', startMinutes: 690, endMinutes: 780, blockIds: ['b', 'c'] },
      ],
    ],
    [
      'equal regions gather their ids',
      [block('a', 600, 720), block('b', 660, 720), block('c', 660, 720)],
      [{ trackId: 't1', startMinutes: 660, endMinutes: 720, blockIds: ['a', 'b', 'c'] }],
    ],
    ['touching blocks do not overlap', [block('a', 600, 660), block('b', 660, 720)], []],
    [
      'identical blocks give one region equal to them',
      [block('a', 600, 660), block('b', 600, 660)],
      [{ trackId: 't1', startMinutes: 600, endMinutes: 660, blockIds: ['a', 'b'] }],
    ],
    [
      'the same times in two tracks give nothing',
      [block('a', 600, 660, 't1'), block('b', 600, 660, 't2')],
      [],
    ],
    [
      'the chain gives two regions',
      [block('a', 600, 660), block('b', 630, 690), block('c', 660, 720)],
      [
        { trackId: 't1', startMinutes: 630, endMinutes: 660, blockIds: ['a', 'b'] },
        { trackId: 't1', startMinutes: 660, endMinutes: 690, blockIds: ['b', 'c'] },
      ],
    ],
    [
      'a zero-length block overlaps only a block strictly containing it',
      [block('z', 630, 630), block('a', 600, 660), block('b', 630, 700)],
      [
        { trackId: 't1', startMinutes: 630, endMinutes: 630, blockIds: ['a', 'z'] },
        { trackId: 't1', startMinutes: 630, endMinutes: 660, blockIds: ['a', 'b'] },
      ],
    ],
    [
      'groups follow the first appearance of their track, ids the sorted order',
      [
        block('late', 700, 800, 't2'),
        block('x', 600, 700, 't1'),
        block('early', 650, 750, 't2'),
        block('y', 650, 660, 't1'),
      ],
      [
        { trackId: 't2', startMinutes: 700, endMinutes: 750, blockIds: ['early', 'late'] },
        { trackId: 't1', startMinutes: 650, endMinutes: 660, blockIds: ['x', 'y'] },
      ],
    ],
  ])('%s', (_, blocks, regions) => {
    expect(findOverlaps(blocks)).toEqual(regions);
  });
});

describe('calculateBlockLayouts', () => {
  function layoutOf(blocks: Block[]) {
    return Object.fromEntries(
      [...calculateBlockLayouts(blocks)].map(([id, l]) => [id, [l.column, l.totalColumns]]),
    );
  }

  const x = block('X', 600, 700);
  const y = block('Y', 600, 610);
  const z = block('Z', 650, 660);
  const w = block('W', 650, 660);

  test.each([
    ['X before Y', [x, y, z, w], { X: [0, 3], Y: [1, 2], Z: [1, 3], W: [2, 3] }],
    ['Y before X', [y, x, z, w], { X: [0, 3], Y: [1, 3], Z: [1, 3], W: [2, 3] }],
    [
      'touching blocks share a column',
      [block('a', 600, 660), block('b', 660, 720)],
      { a: [0, 1], b: [0, 1] },
    ],
    [
      'identical blocks take columns 0 and 1 of 2',
      [block('a', 600, 660), block('b', 600, 660)],
      { a: [0, 2], b: [1, 2] },
    ],
    [
      'the chain takes columns 0, 1, 0 of 2',
      [block('a', 600, 660), block('b', 630, 690), block('c', 660, 720)],
      { a: [0, 2], b: [1, 2], c: [0, 2] },
    ],
    [
      'tracks are laid out on their own',
      [block('a', 600, 660, 't1'), block('b', 600, 660, 't2')],
      { a: [0, 1], b: [0, 1] },
    ],
    [
      'equal starts put the longer block first',
      [block('short', 600, 630), block('long', 600, 700)],
      { long: [0, 2], short: [1, 2] },
    ],
  ])('%s', (_, blocks, expected) => {
    expect(layoutOf(blocks)).toEqual(expected);
  });

  test('the result reads like a map holding one frozen layout per block, keyed by id', () => {
    const layouts = calculateBlockLayouts([x, y, block('Q', 0, 10, 't2')]);
    expect(layouts.get('Y')).toEqual({ blockId: 'Y', column: 1, totalColumns: 2 });
    expect([layouts.size, layouts.has('Q'), layouts.has('nothing')]).toEqual([3, true, false]);
    expect([...layouts.keys()]).toEqual(['X', 'Y', 'Q']);
    expect(Object.isFrozen(layouts.get('X'))).toBe(true);
  });
});

/** The ids that the pairwise regions name. */
function idsOfReference(blocks: readonly TimedBlock[]): Set<string> {
  return new Set(findOverlapsReference(blocks).flatMap((region) => region.blockIds));
}

/** The pairwise regions longer than nothing, joined per track where they overlap or touch. */
function stretchesOfReference(blocks: readonly TimedBlock[]) {
  const byTrack = new Map<string, [number, number][]>();
  for (const region of findOverlapsReference(blocks)) {
    if (!(region.startMinutes < region.endMinutes)) continue;
    const spans = byTrack.get(region.trackId) ?? [];
    spans.push([region.startMinutes, region.endMinutes]);
    byTrack.set(region.trackId, spans);
  }
  return [...byTrack].flatMap(([trackId, spans]) => {
    spans.sort((a, b) => a[0] - b[0]);
    const joined: { trackId: string; startMinutes: number; endMinutes: number }[] = [];
    for (const [start, end] of spans) {
      const last = joined.at(-1);
      if (last && start <= last.endMinutes) last.endMinutes = Math.max(last.endMinutes, end);
      else joined.push({ trackId, startMinutes: start, endMinutes: end });
    }
    return joined;
  });
}

describe('overlappingIds', () => {
  test.each([
    [
      'the blocks of every region',
      [block('a', 600, 660), block('b', 630, 690), block('c', 700, 720)],
      ['a', 'b'],
    ],
    ['touching blocks are not', [block('a', 600, 660), block('b', 660, 720)], []],
    [
      'a zero-length block inside another is',
      [block('z', 630, 630), block('a', 600, 660)],
      ['z', 'a'],
    ],
    [
      'a zero-length block at another’s start is not',
      [block('z', 600, 600), block('a', 600, 660)],
      [],
    ],
    [
      'the same times in two tracks are not',
      [block('a', 600, 660, 't1'), block('b', 600, 660, 't2')],
      [],
    ],
    ['a time that is not a number never is', [block('n', NaN, 660), block('a', 600, 660)], []],
  ])('%s', (_, blocks, ids) => {
    expect([...overlappingIds(blocks)].sort()).toEqual(ids.sort());
  });
});

describe('overlapStretches', () => {
  test.each([
    [
      'regions that overlap make one stretch',
      [block('a', 600, 720), block('b', 660, 780), block('c', 690, 840)],
      [[660, 780]],
    ],
    [
      'the chain makes one stretch',
      [block('a', 600, 660), block('b', 630, 690), block('c', 660, 720)],
      [[630, 690]],
    ],
    [
      'apart, two',
      [block('a', 600, 660), block('b', 630, 660), block('c', 700, 760), block('d', 700, 720)],
      [
        [630, 660],
        [700, 720],
      ],
    ],
    [
      'a third block keeps the stretch open',
      [block('a', 600, 900), block('b', 600, 700), block('c', 650, 800)],
      [[600, 800]],
    ],
    ['touching blocks make none', [block('a', 600, 660), block('b', 660, 720)], []],
    [
      'a zero-length block inside another makes none',
      [block('z', 630, 630), block('a', 600, 660)],
      [],
    ],
  ])('%s', (_, blocks, spans) => {
    expect(overlapStretches(blocks).map((s) => [s.startMinutes, s.endMinutes])).toEqual(spans);
  });

  test('stretches follow the first appearance of their track', () => {
    const blocks = [
      block('a', 0, 60, 'u'),
      block('b', 600, 660),
      block('c', 610, 620),
      block('d', 30, 90, 'u'),
    ];
    expect(overlapStretches(blocks)).toEqual([
      { trackId: 'u', startMinutes: 30, endMinutes: 60 },
      { trackId: 't1', startMinutes: 610, endMinutes: 620 },
    ]);
  });
});

/**
 * The regions, layouts, marked ids and stretches of `blocks` are the pairwise reference's, and
 * so is the layout of each track's list.
 */
function expectAgreementWithReference(blocks: readonly Block[]): void {
  expect(findOverlaps(blocks)).toEqual(findOverlapsReference(blocks));
  expect([...calculateBlockLayouts(blocks)]).toEqual([...calculateBlockLayoutsReference(blocks)]);
  expect(overlappingIds(blocks)).toEqual(idsOfReference(blocks));
  expect(overlapStretches(blocks)).toEqual(stretchesOfReference(blocks));
  for (const trackId of new Set(blocks.map((b) => b.trackId))) {
    const list = blocks.filter((b) => b.trackId === trackId);
    const layout = trackLayout(list);
    expect([...layout.layouts]).toEqual([...calculateBlockLayoutsReference(list)]);
    expect(layout.overlappingIds).toEqual(idsOfReference(list));
    expect(layout.overlaps).toEqual(stretchesOfReference(list));
    expect(layout.blocksByStart).toEqual(sortedForLayout(list));
  }
}

/** By start, the longer block first at equal starts, else in list order. */
function sortedForLayout(blocks: readonly Block[]): Block[] {
  return [...blocks].sort(
    (a, b) =>
      a.startMinutes - b.startMinutes ||
      b.endMinutes - b.startMinutes - (a.endMinutes - a.startMinutes),
  );
}

const SEEDS = Array.from({ length: 400 }, (_, i) => i + 1);

describe.each([
  ['regular', false],
  ['irregular', true],
])('%s schedules agree with the pairwise reference', (_, irregular) => {
  test.each(SEEDS)('seed %i', (seed) => {
    const blocks = edgeCaseSchedule(seededRandom(seed), irregular);
    expectAgreementWithReference(blocks);
  });
});

test('a benchmark-sized day agrees with the reference', () => {
  const document = benchmarkDocument(1000);
  const day = document.blocks.filter((b) => b.day === document.currentDay);
  const regions = findOverlaps(day);
  expect(regions.length).toBeGreaterThan(10);
  expect(regions).toEqual(findOverlapsReference(day));
  expect([...calculateBlockLayouts(day)]).toEqual([...calculateBlockLayoutsReference(day)]);
});

test('many blocks on top of each other agree with the reference', () => {
  const random = seededRandom(7);
  const blocks = Array.from({ length: 300 }, (_, i) => {
    const start = Math.floor(random() * 8) * 15;
    return block(`n${i}`, start, start + 240 - Math.floor(random() * 8) * 15, 't');
  });
  expectAgreementWithReference(blocks);
});

test('a benchmark-sized track agrees with the reference in its layout', () => {
  const document = benchmarkDocument(1000);
  const trackId = document.tracks[0]!.id;
  const list = document.blocks.filter(
    (b) => b.day === document.currentDay && b.trackId === trackId,
  );
  expect(list.length).toBeGreaterThan(5);
  const layout = trackLayout(list);
  expect([...layout.layouts]).toEqual([...calculateBlockLayoutsReference(list)]);
  expect(layout.overlappingIds).toEqual(idsOfReference(list));
  expect(layout.overlaps).toEqual(stretchesOfReference(list));
});

test('a track’s blocks by start: the longer first at equal starts, else in list order', () => {
  const [late, short, long, twin] = [
    block('late', 900, 960),
    block('short', 780, 800),
    block('long', 780, 840),
    block('twin', 780, 800),
  ];
  const ids = trackLayout([late, short, long, twin]).blocksByStart.map((b) => b.id);
  expect(ids).toEqual(['long', 'short', 'twin', 'late']);
});

test('an empty list lays out nothing', () => {
  expect(trackLayout([])).toEqual({
    blocksByStart: [],
    overlaps: [],
    overlappingIds: new Set(),
    layouts: new Map(),
  });
});

test('a pile of blocks at one time agrees with the reference', () => {
  const random = seededRandom(11);
  const blocks = Array.from({ length: 1200 }, (_, i) => {
    const start = 600 + Math.floor(random() * 4) * 15;
    return {
      id: `p${i}`,
      trackId: 't',
      startMinutes: start,
      endMinutes: start + 60 + (i % 3) * 15,
    };
  });
  expect([...calculateBlockLayouts(blocks)]).toEqual([...calculateBlockLayoutsReference(blocks)]);
  expect(overlappingIds(blocks)).toEqual(idsOfReference(blocks));
  expect(overlapStretches(blocks)).toEqual(stretchesOfReference(blocks));
});

describe('changes one after another agree with the reference', () => {
  test.each([1, 2, 3, 4, 5, 6, 7, 8])('seed %i', (seed) => {
    const random = seededRandom(seed);
    let blocks: TimedBlock[] = edgeCaseSchedule(random, seed > 6);
    for (let step = 0; step < 150; step++) {
      const next = blocks.slice();
      const at = Math.floor(random() * next.length);
      const target = next[at];
      const change = random();
      if (target && change < 0.5) {
        const shift = [15, -15, 7.5, 30][Math.floor(random() * 4)] as number;
        next[at] = { ...target, endMinutes: target.endMinutes + shift };
      } else if (target && change < 0.6) {
        next[at] = { ...target, trackId: `t${Math.floor(random() * 4)}` };
      } else if (target && change < 0.62) {
        next[at] = { ...target, id: (next[Math.floor(random() * next.length)] as TimedBlock).id };
      } else if (change < 0.8) {
        next.splice(at, 1);
      } else if (change < 0.9) {
        next.push({ id: `n${step}`, trackId: 't1', startMinutes: 600, endMinutes: 660 });
      }
      const before = blocks;
      blocks = next;
      expect(findOverlaps(blocks)).toEqual(findOverlapsReference(blocks));
      const layouts = calculateBlockLayouts(blocks);
      const reference = calculateBlockLayoutsReference(blocks);
      expect([...layouts]).toEqual([...reference]);
      for (const block of [...blocks, ...before]) {
        expect(layouts.get(block.id)).toEqual(reference.get(block.id));
        expect(layouts.has(block.id)).toBe(reference.has(block.id));
      }
    }
  });

  test('a resize on a busy day, step by step', () => {
    const document = benchmarkDocument(2000);
    let day = document.blocks.filter((b) => b.day === document.currentDay);
    const at = 1000;
    const resized = day[at] as TimedBlock;
    for (let step = 0; step < 40; step++) {
      day = day.slice();
      day[at] = { ...(day[at] as Block), endMinutes: resized.endMinutes + 15 * (step % 5) };
      expect(findOverlaps(day)).toEqual(findOverlapsReference(day));
      const layouts = calculateBlockLayouts(day);
      const reference = calculateBlockLayoutsReference(day);
      for (const block of day) expect(layouts.get(block.id)).toEqual(reference.get(block.id));
    }
  });
});

test('a list changed in place by its owner between calls is read afresh', () => {
  const list: TimedBlock[] = [
    { id: 'a', trackId: 't', startMinutes: 600, endMinutes: 660 },
    { id: 'b', trackId: 't', startMinutes: 700, endMinutes: 760 },
  ];
  expect(findOverlaps(list)).toEqual([]);
  list[1] = { id: 'b', trackId: 't', startMinutes: 630, endMinutes: 760 };
  expect(findOverlaps(list)).toEqual(findOverlapsReference(list));
  list.push({ id: 'c', trackId: 'u', startMinutes: 0, endMinutes: 1 });
  expect([...calculateBlockLayouts(list)]).toEqual([...calculateBlockLayoutsReference(list)]);
  list.splice(0, 1);
  expect(findOverlaps(list)).toEqual([]);
});
