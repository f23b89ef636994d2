import { describe, expect, test } from 'vitest';
import { calculateBlockLayoutsReference, findOverlapsReference } from './overlapReference';
import { benchmarkDocument, edgeCaseSchedule, seededRandom } from './scheduleFixtures';
import type { Block, TimedBlock } from './timetableTypes';
import { calculateBlockLayouts, findOverlaps } from './overlapEngine';

const SEEDS = Array.from({ length: 400 }, (_, i) => i + 1);

describe.each([
  ['regular', false],
  ['irregular', true],
])('%s schedules agree with the pairwise reference', (_, irregular) => {
  test.each(SEEDS)('seed %i', (seed) => {
    const blocks = edgeCaseSchedule(seededRandom(seed), irregular);
    expect(findOverlaps(blocks)).toEqual(findOverlapsReference(blocks));
    expect([...calculateBlockLayouts(blocks)]).toEqual([...calculateBlockLayoutsReference(blocks)]);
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
    return {
      id: `n${i}`,
      trackId: 't',
      startMinutes: start,
      endMinutes: start + 240 - Math.floor(random() * 8) * 15,
    };
  });
  expect(findOverlaps(blocks)).toEqual(findOverlapsReference(blocks));
  expect([...calculateBlockLayouts(blocks)]).toEqual([...calculateBlockLayoutsReference(blocks)]);
});

describe('successive calls that reuse earlier results agree with the reference', () => {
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
