// Seeded schedules for the differential test and the benchmark.

import type { Block, DocumentState, Track } from '../timetableTypes';
import { DEFAULT_CONFIG } from '../timetableStore.svelte';

/** A small seeded generator of numbers in [0, 1) (mulberry32), so every run sees the same schedules. */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function pick<T>(random: () => number, items: readonly T[]): T {
  return items[Math.floor(random() * items.length)] as T;
}

function shuffle<T>(random: () => number, items: T[]): T[] {
  for (let i = items.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [items[i], items[j]] = [items[j] as T, items[i] as T];
  }
  return items;
}

/**
 * A schedule meant to catch the corner cases of the overlap rules: times on a coarse grid so
 * that blocks touch, nest and repeat, zero lengths, fractions and negative times, several tracks,
 * blocks in any order. With `irregular` it also holds what only a hand-written document can:
 * repeated ids, ends before starts, times that are not numbers.
 */
export function edgeCaseSchedule(random: () => number, irregular: boolean): Block[] {
  const trackIds = ['t0', 't1', 't2', 't3'].slice(0, 1 + Math.floor(random() * 4));
  const count = Math.floor(random() * 40);
  const blocks: Block[] = [];
  for (let i = 0; i < count; i++) {
    const trackId = pick(random, trackIds);
    const other = blocks.length > 0 ? pick(random, blocks) : undefined;
    let start = (Math.floor(random() * 20) - 4) * 15;
    let end = start + pick(random, [0, 15, 30, 30, 45, 60, 60, 90, 120, 7.5]);
    const shape = random();
    if (other && shape < 0.15) {
      [start, end] = [other.startMinutes, other.endMinutes]; // identical
    } else if (other && shape < 0.3) {
      start = other.endMinutes; // touching
    } else if (other && shape < 0.4) {
      const length = other.endMinutes - other.startMinutes;
      start = other.startMinutes + length / 4; // nested
      end = other.endMinutes - length / 4;
    } else if (shape < 0.5) {
      start += pick(random, [0.5, 0.25, -0.75, 7.5]);
      end += pick(random, [0, 0.5, -0.25]);
    }
    const id = irregular && other && random() < 0.2 ? other.id : `b${i}`;
    if (irregular) {
      const oddity = random();
      if (oddity < 0.05) [start, end] = [end, start];
      else if (oddity < 0.08) start = NaN;
      else if (oddity < 0.11) end = NaN;
    }
    blocks.push({
      id,
      trackId: other && random() < 0.3 ? other.trackId : trackId,
      title: id,
      startMinutes: start,
      endMinutes: end,
      day: 'Day 1',
    });
  }
  return shuffle(random, blocks);
}

export const BENCH_DAYS = ['Day 1', 'Day 2', 'Day 3', 'Day 4', 'Day 5'];
export const BLOCKS_PER_TRACK = 50;

/**
 * A document of five days with `blocksPerDay` blocks on each: 50 blocks per track, 15 to 120
 * minutes long, mostly end to end, about one in twenty starting before its neighbour ends.
 * Blocks are listed day by day, in a shuffled order within each day.
 */
export function benchmarkDocument(blocksPerDay: number, seed = 1): DocumentState {
  const random = seededRandom(seed);
  const trackCount = Math.ceil(blocksPerDay / BLOCKS_PER_TRACK);
  const tracks: Track[] = Array.from({ length: trackCount }, (_, order) => ({
    id: crypto.randomUUID(),
    name: `Stage ${order + 1}`,
    order,
  }));
  const blocks: Block[] = [];
  for (const day of BENCH_DAYS) {
    const dayBlocks: Block[] = [];
    for (const track of tracks) {
      let end = 8 * 60;
      for (let i = 0; i < BLOCKS_PER_TRACK && dayBlocks.length < blocksPerDay; i++) {
        const start = random() < 0.05 ? end - 15 : end;
        end = start + 15 * (1 + Math.floor(random() * 8));
        dayBlocks.push({
          id: crypto.randomUUID(),
          trackId: track.id,
          title: `Session ${i + 1}`,
          startMinutes: start,
          endMinutes: end,
          status: pick(random, ['planned', 'warning', 'confirmed'] as const),
          meta: `Speaker ${Math.floor(random() * 1000)}`,
          day,
        });
      }
    }
    blocks.push(...shuffle(random, dayBlocks));
  }
  return {
    config: { ...DEFAULT_CONFIG },
    tracks,
    blocks,
    days: [...BENCH_DAYS],
    currentDay: 'Day 1',
  };
}
