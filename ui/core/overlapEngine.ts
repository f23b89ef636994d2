// Overlaps and the column layout of overlapping blocks, as pure functions: values in, values out,
// nothing remembered between calls.
//
// Every function works track by track, and a track's result depends only on that track's blocks
// in their order. The board takes all it draws of a track from `trackLayout` of that track's
// list, after each change of that list; CSV export calls `overlappingIds` for a whole day. A pile of blocks at one time in one track has as
// many overlapping pairs as the square of its size, so what the board draws and export writes
// (which blocks are red, where the stripes go, the columns) is computed without visiting the
// pairs; only `findOverlaps`, whose regions are made of pairs, visits them.

import {
  ascending,
  countAtOrBelow,
  countBelow,
  countLowerLeft,
  MaxTree,
  MinHeap,
  orderOf,
} from './numberTrees';
import type {
  Block,
  BlockLayout,
  OverlapRegion,
  OverlapStretch,
  TimedBlock,
  TrackLayout,
} from './timetableTypes';

function groupByTrack<T extends TimedBlock>(blocks: readonly T[]): T[][] {
  const groups = new Map<string, T[]>();
  for (const block of blocks) {
    const group = groups.get(block.trackId);
    if (group) group.push(block);
    else groups.set(block.trackId, [block]);
  }
  return [...groups.values()];
}

/**
 * Whether every time of a group is a finite number. Only then does sorting by start give starts
 * that never decrease, so that a scan may stop at the first block starting at or after an end
 * and a free column stays free until it is taken.
 */
function hasFiniteTimes(blocks: readonly TimedBlock[]): boolean {
  return blocks.every((b) => Number.isFinite(b.startMinutes) && Number.isFinite(b.endMinutes));
}

const isNumber = (b: TimedBlock) => !Number.isNaN(b.startMinutes) && !Number.isNaN(b.endMinutes);

interface RegionUnderConstruction {
  region: OverlapRegion;
  ids: Set<string>;
}

/**
 * Pairs are visited in the order of a plain pairwise comparison over the blocks sorted by start,
 * but for each block only the blocks starting before its end are looked at, and regions are
 * found by their bounds in a map: the cost is the sort plus the overlapping pairs.
 */
function overlapsOfTrack(group: readonly TimedBlock[]): OverlapRegion[] {
  const regions: OverlapRegion[] = [];
  const sorted = group.slice().sort((a, b) => a.startMinutes - b.startMinutes);
  const ordered = hasFiniteTimes(sorted);
  const byBounds = new Map<number, Map<number, RegionUnderConstruction>>();
  for (let i = 0; i < sorted.length; i++) {
    const a = sorted[i] as TimedBlock;
    for (let j = i + 1; j < sorted.length; j++) {
      const b = sorted[j] as TimedBlock;
      if (ordered && !(b.startMinutes < a.endMinutes)) break;
      if (!(a.endMinutes > b.startMinutes && b.endMinutes > a.startMinutes)) continue;
      const start = Math.max(a.startMinutes, b.startMinutes);
      const end = Math.min(a.endMinutes, b.endMinutes);
      let byEnd = byBounds.get(start);
      if (!byEnd) {
        byEnd = new Map();
        byBounds.set(start, byEnd);
      }
      const found = byEnd.get(end);
      if (found) {
        for (const id of [a.id, b.id]) {
          if (!found.ids.has(id)) {
            found.ids.add(id);
            found.region.blockIds.push(id);
          }
        }
      } else {
        const region = {
          trackId: a.trackId,
          startMinutes: start,
          endMinutes: end,
          blockIds: [a.id, b.id],
        };
        byEnd.set(end, { region, ids: new Set(region.blockIds) });
        regions.push(region);
      }
    }
  }
  return regions;
}

/**
 * The stretches where blocks of one track overlap, per track in order of first appearance:
 * blocks of 600–720, 660–780 and 690–840 give 660–720, 690–720 and 690–780. Touching blocks do
 * not overlap, and `day` is not looked at, so pass the blocks of one day. The cost grows with the
 * overlapping pairs; the board draws `overlapStretches` and marks `overlappingIds` instead.
 */
export function findOverlaps(blocks: readonly TimedBlock[]): OverlapRegion[] {
  return groupByTrack(blocks).flatMap(overlapsOfTrack);
}

/** What more than one rule reads of a track whose times are all finite, worked out once. */
interface TrackTimes {
  /** Starts and ends in list order. */
  starts: number[];
  ends: number[];
  /** List positions by end, ascending. */
  byEnd: number[];
  /** The distinct ends, ascending. */
  endLevels: number[];
  /** For each block, how many blocks start before its end and end at or before its start. */
  endedBefore: Int32Array;
}

/**
 * One track's blocks sorted once for every rule below: by start, the longer block first at
 * equal starts, else in list order. `times` is null when a time is not a finite number; only
 * otherwise do the starts of `sorted` never decrease, so that a scan may stop at the first block
 * starting at or after an end and a free column stays free until it is taken.
 */
interface SortedTrack<T extends TimedBlock> {
  group: readonly T[];
  /** List positions in sorted order. */
  order: number[];
  sorted: T[];
  times: TrackTimes | null;
}

function byStartThenLonger(a: TimedBlock, b: TimedBlock): number {
  return (
    a.startMinutes - b.startMinutes ||
    b.endMinutes - b.startMinutes - (a.endMinutes - a.startMinutes)
  );
}

function timesOf(group: readonly TimedBlock[], order: readonly number[]): TrackTimes {
  const starts = group.map((b) => b.startMinutes);
  const ends = group.map((b) => b.endMinutes);
  const byEnd = orderOf(ends);
  const sortedEnds = byEnd.map((i) => ends[i] as number);
  const endLevels = sortedEnds.filter((end, i) => i === 0 || end !== sortedEnds[i - 1]);
  // `order` is an order of ascending starts, and `byEnd` of ascending ends.
  const endedBefore = countLowerLeft(starts, ends, ends, starts, order, byEnd, endLevels);
  return { starts, ends, byEnd, endLevels, endedBefore };
}

function sortTrack<T extends TimedBlock>(group: readonly T[]): SortedTrack<T> {
  const order = group.map((_, i) => i);
  order.sort((x, y) => byStartThenLonger(group[x] as T, group[y] as T));
  const sorted = order.map((i) => group[i] as T);
  return { group, order, sorted, times: hasFiniteTimes(sorted) ? timesOf(group, order) : null };
}

/**
 * For each block of one track, how many other blocks of the track it overlaps: the blocks
 * starting before its end, less those of them ending at or before its start.
 */
function overlapCounts(
  group: readonly TimedBlock[],
  sortedStarts: readonly number[],
  endedBefore: Int32Array,
): Int32Array {
  return Int32Array.from(group, (block, i) => {
    const startingBefore = countBelow(sortedStarts, block.endMinutes);
    // The block itself is among them when it is longer than nothing.
    const itself = block.startMinutes < block.endMinutes ? 1 : 0;
    return startingBefore - (endedBefore[i] as number) - itself;
  });
}

/** Adds the ids of the track's blocks that overlap another of its blocks. */
function addOverlappingIds(track: SortedTrack<TimedBlock>, ids: Set<string>): void {
  const { group, sorted, times } = track;
  let timed: readonly TimedBlock[] = group;
  let counts: Int32Array;
  if (times) {
    const sortedStarts = sorted.map((b) => b.startMinutes);
    counts = overlapCounts(group, sortedStarts, times.endedBefore);
  } else {
    // A time that is not a number overlaps nothing.
    timed = group.filter(isNumber);
    const starts = timed.map((b) => b.startMinutes);
    const ends = timed.map((b) => b.endMinutes);
    const endedBefore = countLowerLeft(starts, ends, ends, starts);
    counts = overlapCounts(timed, starts.slice().sort(ascending), endedBefore);
  }
  timed.forEach((block, i) => {
    if ((counts[i] as number) > 0) ids.add(block.id);
  });
}

/** Adds the stretches in which two or more of the track's blocks overlap, in time order. */
function addStretches(track: SortedTrack<TimedBlock>, stretches: OverlapStretch[]): void {
  const { group, sorted, times } = track;
  if (group.length === 0) return;
  const trackId = (group[0] as TimedBlock).trackId;
  // A region that a block of no length (or less) takes part in has no length either.
  const spans = (b: TimedBlock) => b.startMinutes < b.endMinutes;
  let starts: number[];
  let ends: number[];
  if (times) {
    starts = sorted.filter(spans).map((b) => b.startMinutes);
    ends = times.byEnd.filter((i) => spans(group[i] as TimedBlock)).map((i) => times.ends[i]!);
  } else {
    const spanning = group.filter(spans);
    starts = spanning.map((b) => b.startMinutes).sort(ascending);
    ends = spanning.map((b) => b.endMinutes).sort(ascending);
  }
  let running = 0;
  let from = 0;
  let s = 0;
  let e = 0;
  while (s < starts.length) {
    // All that happens at one minute at once, so stretches that touch come out as one.
    const at = Math.min(starts[s] as number, ends[e] as number);
    const before = running;
    while (e < ends.length && ends[e] === at) {
      running--;
      e++;
    }
    while (s < starts.length && starts[s] === at) {
      running++;
      s++;
    }
    if (before < 2 && running >= 2) from = at;
    if (before >= 2 && running < 2) stretches.push({ trackId, startMinutes: from, endMinutes: at });
  }
  // Past the last start only ends remain; a stretch still open ends when one block is left.
  if (running >= 2) {
    stretches.push({ trackId, startMinutes: from, endMinutes: ends[ends.length - 2] as number });
  }
}

/**
 * The ids of the blocks that overlap another block of their track, the blocks that
 * `findOverlaps` names in its regions: of 600–660, 630–690 and 700–720 in one track, the first
 * two. The cost is a sort, however many blocks pile up at one time.
 */
export function overlappingIds(blocks: readonly TimedBlock[]): Set<string> {
  const ids = new Set<string>();
  for (const group of groupByTrack(blocks)) addOverlappingIds(sortTrack(group), ids);
  return ids;
}

/**
 * The stretches of time in which two or more blocks of one track overlap, per track in order of
 * first appearance, each as long as it runs unbroken: blocks of 600–720, 660–780 and 690–840
 * give one stretch, 660–780. Together they cover what the regions of `findOverlaps` cover,
 * where those regions are longer than nothing.
 */
export function overlapStretches(blocks: readonly TimedBlock[]): OverlapStretch[] {
  const stretches: OverlapStretch[] = [];
  for (const group of groupByTrack(blocks)) addStretches(sortTrack(group), stretches);
  return stretches;
}

/**
 * First-fit columns: each block, in sorted order, takes the lowest column whose last block ended
 * at or before its start. With finite times two heaps find that column in logarithmic time.
 */
function assignColumns(sorted: readonly TimedBlock[], ordered: boolean): number[] {
  const columns: number[] = [];
  if (!ordered) {
    const ends: number[] = [];
    for (const block of sorted) {
      let column = ends.findIndex((end) => end <= block.startMinutes);
      if (column < 0) column = ends.length;
      ends[column] = block.endMinutes;
      columns.push(column);
    }
    return columns;
  }
  const busy = new MinHeap(); // key: end of the column's last block, value: column
  const free = new MinHeap(); // key and value: column
  let opened = 0;
  for (const block of sorted) {
    while (busy.size > 0 && busy.peekKey() <= block.startMinutes) {
      const column = busy.pop();
      free.push(column, column);
    }
    const column = free.size > 0 ? free.pop() : opened++;
    busy.push(block.endMinutes, column);
    columns.push(column);
  }
  return columns;
}

/**
 * The totals of a track by visiting every overlapping pair: the rule as it stands, for a track
 * that holds what only a hand-written document can (repeated ids, ends before starts, times that
 * are not numbers). Blocks that share an id share one layout slot.
 */
function pairwiseTotals(
  group: readonly TimedBlock[],
  order: readonly number[],
  ordered: boolean,
  slot: readonly number[],
  columnOfSlot: readonly number[],
  totalOfSlot: number[],
): void {
  const count = group.length;
  const neighbours: (number[] | undefined)[] = new Array<number[] | undefined>(count).fill(
    undefined,
  );
  for (let p = 0; p < count; p++) {
    const vi = order[p] as number;
    const v = group[vi] as TimedBlock;
    for (let q = p + 1; q < count; q++) {
      const ui = order[q] as number;
      const u = group[ui] as TimedBlock;
      if (ordered && !(u.startMinutes < v.endMinutes)) break;
      if (u.id === v.id) continue;
      if (!(u.startMinutes < v.endMinutes && u.endMinutes > v.startMinutes)) continue;
      (neighbours[vi] ??= []).push(ui);
      (neighbours[ui] ??= []).push(vi);
    }
  }
  const seenInVisit: number[] = new Array<number>(count).fill(-1);
  for (let vi = 0; vi < count; vi++) {
    const near = neighbours[vi];
    if (!near) continue;
    seenInVisit[columnOfSlot[slot[vi] as number] as number] = vi;
    let distinct = 1;
    for (const i of near) {
      const column = columnOfSlot[slot[i] as number] as number;
      if (seenInVisit[column] !== vi) {
        seenInVisit[column] = vi;
        distinct++;
      }
    }
    totalOfSlot[slot[vi] as number] = distinct;
    for (const ui of near) {
      const s = slot[ui] as number;
      if ((totalOfSlot[s] as number) < distinct) totalOfSlot[s] = distinct;
    }
  }
}

/**
 * How many distinct columns each block sees: itself and the blocks it overlaps. In a column the
 * blocks follow each other in time, so the blocks of a column that overlap a block form one run;
 * a column is counted once by counting only the first block of its run, the one whose
 * predecessor in the column ended at or before the block's start. Needs finite times, ends not
 * before starts and one block per id.
 */
function columnsSeen(
  group: readonly TimedBlock[],
  order: readonly number[],
  times: TrackTimes,
  sortedColumns: readonly number[],
): Int32Array {
  const count = group.length;
  const previousEnd = new Array<number>(count);
  const lastEndOfColumn: number[] = [];
  for (let p = 0; p < count; p++) {
    const i = order[p] as number;
    const column = sortedColumns[p] as number;
    previousEnd[i] = lastEndOfColumn[column] ?? -Infinity;
    lastEndOfColumn[column] = (group[i] as TimedBlock).endMinutes;
  }
  const { starts, ends, byEnd, endedBefore } = times;
  // Blocks starting before v's end whose predecessor ended by v's start, less those of them that
  // themselves ended by v's start: the first block of every run that overlaps v, and v.
  const firstOfRun = countLowerLeft(starts, previousEnd, ends, starts, order, byEnd);
  return Int32Array.from(group, (block, i) => {
    const seen = (firstOfRun[i] as number) - (endedBefore[i] as number);
    // A block of no length does not start before its own end, so it counts itself here.
    return block.startMinutes === block.endMinutes ? seen + 1 : seen;
  });
}

/**
 * The totals of a track in list order: a block's own count replaces what came before, and every
 * later block that overlaps it raises it to that block's count. So a block ends with the largest
 * count among itself and the overlapping blocks after it in the list, found by splitting the
 * list in halves: each block of a first half takes the largest count of the blocks of the second
 * half that start before its end and end after its start. `ends` are the distinct ends, ascending.
 */
function totalsInListOrder(
  group: readonly TimedBlock[],
  seen: Int32Array,
  ends: readonly number[],
): Int32Array {
  const totals = Int32Array.from(seen, (g) => (g >= 2 ? g : 1));
  const tree = new MaxTree(ends.length);
  // Ends are entered from the largest down, so that "ends after" is a prefix of the tree.
  const endPosition = (minutes: number) => ends.length - countBelow(ends, minutes);
  const after = (minutes: number) => ends.length - countAtOrBelow(ends, minutes);
  const byStart = (a: number, b: number) =>
    (group[a] as TimedBlock).startMinutes - (group[b] as TimedBlock).startMinutes;
  const byEnd = (a: number, b: number) =>
    (group[a] as TimedBlock).endMinutes - (group[b] as TimedBlock).endMinutes;
  const overlapping = (i: number) => (seen[i] as number) >= 2;
  const split = (low: number, high: number): void => {
    if (high - low < 2) return;
    const middle = (low + high) >> 1;
    split(low, middle);
    split(middle, high);
    const later: number[] = [];
    const earlier: number[] = [];
    for (let i = middle; i < high; i++) if (overlapping(i)) later.push(i);
    for (let i = low; i < middle; i++) if (overlapping(i)) earlier.push(i);
    if (later.length === 0 || earlier.length === 0) return;
    later.sort(byStart);
    earlier.sort(byEnd);
    let entered = 0;
    for (const u of earlier) {
      const block = group[u] as TimedBlock;
      while (
        entered < later.length &&
        (group[later[entered] as number] as TimedBlock).startMinutes < block.endMinutes
      ) {
        const v = later[entered++] as number;
        tree.raise(endPosition((group[v] as TimedBlock).endMinutes), seen[v] as number);
      }
      const best = tree.max(after(block.startMinutes));
      if (best > (totals[u] as number)) totals[u] = best;
    }
    tree.clear();
  };
  split(0, group.length);
  return totals;
}

/**
 * The layouts of one track, one entry per block in sorted order. Blocks that share an id share
 * one layout, the one of the last of them in sorted order, exactly as a map from id to layout
 * filled in that order.
 */
function layoutsOfTrack(track: SortedTrack<TimedBlock>): BlockLayout[] {
  const { group, order, sorted, times } = track;
  const count = group.length;
  const sortedColumns = assignColumns(sorted, times !== null);

  const slotOfId = new Map<string, number>();
  const slot: number[] = [];
  for (const block of group) {
    let s = slotOfId.get(block.id);
    if (s === undefined) {
      s = slotOfId.size;
      slotOfId.set(block.id, s);
    }
    slot.push(s);
  }
  const columnOfSlot: number[] = new Array<number>(slotOfId.size).fill(0);
  for (let p = 0; p < count; p++) {
    columnOfSlot[slot[order[p] as number] as number] = sortedColumns[p] as number;
  }

  let totalOfSlot: ArrayLike<number>;
  const regular =
    times !== null && slotOfId.size === count && group.every((b) => b.startMinutes <= b.endMinutes);
  if (regular) {
    // One block per id: slots are list positions.
    const seen = columnsSeen(group, order, times, sortedColumns);
    totalOfSlot = totalsInListOrder(group, seen, times.endLevels);
  } else {
    const totals = new Array<number>(slotOfId.size).fill(1);
    pairwiseTotals(group, order, times !== null, slot, columnOfSlot, totals);
    totalOfSlot = totals;
  }

  const layoutOfSlot = columnOfSlot.map((column, s): BlockLayout => ({
    blockId: '',
    column,
    totalColumns: totalOfSlot[s] as number,
  }));
  const layouts = sorted.map((block) => {
    const layout = layoutOfSlot[slotOfId.get(block.id) as number] as BlockLayout;
    layout.blockId = block.id;
    return layout;
  });
  // Readers trust records never to change once handed out.
  for (const layout of layoutOfSlot) Object.freeze(layout);
  return layouts;
}

/**
 * Side-by-side columns for overlapping blocks, by block id, track by track with each track's
 * blocks in sorted order. Touching blocks share a column; two identical blocks take columns 0
 * and 1 of 2. The totals depend on the order of the list: a block's own count replaces what
 * blocks before it raised, blocks after it may raise it again.
 */
export function calculateBlockLayouts(blocks: readonly TimedBlock[]): Map<string, BlockLayout> {
  const layouts = new Map<string, BlockLayout>();
  for (const group of groupByTrack(blocks)) {
    for (const layout of layoutsOfTrack(sortTrack(group))) layouts.set(layout.blockId, layout);
  }
  return layouts;
}

/**
 * All that the board draws of one track's list, from one sort of it: the blocks by start, and
 * what `overlapStretches`, `overlappingIds` and `calculateBlockLayouts` answer for the list.
 * The blocks are those of one track: 600–660 and 630–690 give the stretch 630–660, both ids and
 * columns 0 and 1 of 2.
 */
export function trackLayout(blocks: readonly Block[]): TrackLayout {
  const track = sortTrack(blocks);
  const overlaps: OverlapStretch[] = [];
  addStretches(track, overlaps);
  const ids = new Set<string>();
  addOverlappingIds(track, ids);
  const layouts = new Map<string, BlockLayout>();
  for (const layout of layoutsOfTrack(track)) layouts.set(layout.blockId, layout);
  return { blocksByStart: track.sorted, overlaps, overlappingIds: ids, layouts };
}
