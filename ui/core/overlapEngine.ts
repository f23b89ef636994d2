// Overlaps and the column layout of overlapping blocks.
//
// Both functions work track by track, and a track's result depends only on that track's blocks
// in their order. The board calls both with the selected day's blocks after every change, which
// during a resize means at every pointer step, and mostly one track has changed since the last
// call. So the grouping by track, each track's result and the layout lookup of the last call are
// remembered and reused for the tracks whose blocks are the same records in the same order
// (records are never changed in place, see the store). Only the last call's are remembered.

import type { BlockLayout, OverlapRegion, TimedBlock } from './timetableTypes';

interface Grouping {
  groups: readonly (readonly TimedBlock[])[];
  /** The list the grouping stands for, position by position; the module's own copy. */
  members: TimedBlock[];
  /** For each position of the list: its group, and its position in that group. */
  groupOf: Int32Array;
  positionOf: Int32Array;
}

let lastGrouping: Grouping | null = null;

function groupAfresh(blocks: readonly TimedBlock[]): Grouping {
  const indexOfTrack = new Map<string, number>();
  const groups: TimedBlock[][] = [];
  const groupOf = new Int32Array(blocks.length);
  const positionOf = new Int32Array(blocks.length);
  for (let i = 0; i < blocks.length; i++) {
    const block = blocks[i] as TimedBlock;
    let g = indexOfTrack.get(block.trackId);
    if (g === undefined) {
      g = groups.length;
      indexOfTrack.set(block.trackId, g);
      groups.push([]);
    }
    const group = groups[g] as TimedBlock[];
    groupOf[i] = g;
    positionOf[i] = group.length;
    group.push(block);
  }
  return { groups, members: blocks.slice(), groupOf, positionOf };
}

/**
 * The blocks per track, tracks in order of first appearance. When the list holds the blocks of
 * the last grouping, each at its place or replaced by a block of the same track, the last
 * grouping is reused with copies of only the groups that changed; this reads nothing of the
 * blocks that stayed.
 */
function groupByTrack(blocks: readonly TimedBlock[]): readonly (readonly TimedBlock[])[] {
  const last = lastGrouping;
  if (last?.members.length === blocks.length) {
    const members = last.members;
    let groups: (readonly TimedBlock[])[] | null = null;
    let copied: Set<number> | null = null;
    let reusable = true;
    for (let i = 0; i < blocks.length; i++) {
      const block = blocks[i] as TimedBlock;
      if (members[i] === block) continue;
      if (block.trackId !== (members[i] as TimedBlock).trackId) {
        reusable = false;
        break;
      }
      // The groups are shared with remembered results, so a changed group is copied; the
      // members are this module's own and follow the list in place.
      const g = last.groupOf[i] as number;
      groups ??= last.groups.slice();
      copied ??= new Set();
      if (!copied.has(g)) {
        copied.add(g);
        groups[g] = (groups[g] as readonly TimedBlock[]).slice();
      }
      (groups[g] as TimedBlock[])[last.positionOf[i] as number] = block;
      members[i] = block;
    }
    if (reusable) {
      if (!groups) return last.groups;
      lastGrouping = { ...last, groups };
      return groups;
    }
  }
  lastGrouping = groupAfresh(blocks);
  return lastGrouping.groups;
}

interface TrackResult<R> {
  blocks: readonly TimedBlock[];
  result: R;
}

function sameBlocks(a: readonly TimedBlock[], b: readonly TimedBlock[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** Runs `compute` per track, reusing the previous call's result of a track whose blocks are unchanged. */
function perTrack<R>(
  blocks: readonly TimedBlock[],
  previous: Map<string, TrackResult<R>>,
  compute: (group: readonly TimedBlock[]) => R,
): [R[], Map<string, TrackResult<R>>] {
  const results: R[] = [];
  const remembered = new Map<string, TrackResult<R>>();
  for (const group of groupByTrack(blocks)) {
    const trackId = (group[0] as TimedBlock).trackId;
    const before = previous.get(trackId);
    const result = before && sameBlocks(before.blocks, group) ? before.result : compute(group);
    remembered.set(trackId, { blocks: group, result });
    results.push(result);
  }
  return [results, remembered];
}

/**
 * Whether every time of a group is a finite number. Only then does sorting by start give starts
 * that never decrease, so that a scan may stop at the first block starting at or after an end
 * and a free column stays free until it is taken; other groups are compared pair by pair.
 */
function hasFiniteTimes(blocks: readonly TimedBlock[]): boolean {
  return blocks.every((b) => Number.isFinite(b.startMinutes) && Number.isFinite(b.endMinutes));
}

interface RegionUnderConstruction {
  region: OverlapRegion;
  ids: Set<string>;
}

/**
 * Pairs are visited in the order of a plain pairwise comparison over the blocks sorted by start,
 * but for each block only the blocks starting before its end are looked at, and regions are
 * found by their bounds in a map: the cost is the sort plus the overlapping pairs.
 */
function overlapsOfTrack(group: readonly TimedBlock[]): readonly OverlapRegion[] {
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
  // The regions are handed out again by later calls, so they are frozen.
  for (const region of regions) {
    Object.freeze(region.blockIds);
    Object.freeze(region);
  }
  return regions;
}

let previousOverlaps = new Map<string, TrackResult<readonly OverlapRegion[]>>();

/**
 * The stretches where blocks of one track overlap, per track in order of first appearance:
 * blocks of 600–720, 660–780 and 690–840 give 660–720, 690–720 and 690–780. Touching blocks do
 * not overlap, and `day` is not looked at, so pass the blocks of one day. The regions are frozen:
 * later calls hand the unchanged ones out again.
 */
export function findOverlaps(blocks: readonly TimedBlock[]): OverlapRegion[] {
  const [perGroup, remembered] = perTrack(blocks, previousOverlaps, overlapsOfTrack);
  previousOverlaps = remembered;
  return perGroup.flat();
}

/** A binary min-heap of numbers with a payload, enough for the column search below. */
class MinHeap {
  private readonly keys: number[] = [];
  private readonly values: number[] = [];

  get size(): number {
    return this.keys.length;
  }

  peekKey(): number {
    return this.keys[0] as number;
  }

  push(key: number, value: number): void {
    const keys = this.keys;
    const values = this.values;
    let i = keys.length;
    keys.push(key);
    values.push(value);
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if ((keys[parent] as number) <= key) break;
      keys[i] = keys[parent] as number;
      values[i] = values[parent] as number;
      i = parent;
    }
    keys[i] = key;
    values[i] = value;
  }

  pop(): number {
    const keys = this.keys;
    const values = this.values;
    const top = values[0] as number;
    const lastKey = keys.pop() as number;
    const lastValue = values.pop() as number;
    const n = keys.length;
    if (n > 0) {
      let i = 0;
      for (;;) {
        let child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && (keys[child + 1] as number) < (keys[child] as number)) child++;
        if ((keys[child] as number) >= lastKey) break;
        keys[i] = keys[child] as number;
        values[i] = values[child] as number;
        i = child;
      }
      keys[i] = lastKey;
      values[i] = lastValue;
    }
    return top;
  }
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

function byStartThenLonger(a: TimedBlock, b: TimedBlock): number {
  return (
    a.startMinutes - b.startMinutes ||
    b.endMinutes - b.startMinutes - (a.endMinutes - a.startMinutes)
  );
}

/**
 * The layouts of one track, one entry per block in sorted order. The totals are computed in list
 * order as a plain pairwise pass would, but each block's overlapping neighbours come from one
 * scan over the blocks sorted by start, so the cost is the sort plus the overlapping pairs.
 */
function layoutsOfTrack(group: readonly TimedBlock[]): readonly BlockLayout[] {
  const count = group.length;
  const order: number[] = [];
  for (let i = 0; i < count; i++) order.push(i);
  order.sort((x, y) => byStartThenLonger(group[x] as TimedBlock, group[y] as TimedBlock));
  const sorted = order.map((i) => group[i] as TimedBlock);
  const ordered = hasFiniteTimes(sorted);
  const sortedColumns = assignColumns(sorted, ordered);

  // Layouts are recorded per id, so blocks that share an id share one layout, the one of the
  // last of them in sorted order, exactly as a map from id to layout filled in that order.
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
  const totalOfSlot: number[] = new Array<number>(slotOfId.size).fill(1);
  for (let p = 0; p < count; p++) {
    columnOfSlot[slot[order[p] as number] as number] = sortedColumns[p] as number;
  }

  // Neighbours: for each pair found by the forward scan, both ends learn of each other.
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
  // The layouts are handed out again by later calls, so they are frozen.
  for (const layout of layoutOfSlot) Object.freeze(layout);
  return layouts;
}

/** A hash of the id into `buckets` (a power of two) small maps. */
function bucketOf(id: string, buckets: number): number {
  if (typeof id !== 'string') return 0;
  // The last characters of an id vary the most (ids are random UUIDs).
  let hash = id.length;
  for (let i = Math.max(0, id.length - 4); i < id.length; i++)
    hash = (hash * 31 + id.charCodeAt(i)) | 0;
  return hash & (buckets - 1);
}

/** Enough small maps for a handful of layouts each. */
function bucketCountFor(layouts: number): number {
  let buckets = 16;
  while (buckets < layouts / 4 && buckets < 8192) buckets *= 2;
  return buckets;
}

function copyOf<K, V>(map: ReadonlyMap<K, V> | undefined): Map<K, V> {
  const copy = new Map<K, V>();
  map?.forEach((value, key) => copy.set(key, value));
  return copy;
}

/**
 * The layouts of a day's blocks, read like a map from block id to layout, in the order of a
 * map filled track by track with each track's blocks in sorted order.
 *
 * One map holding every block of a busy day would have to be built afresh at every pointer step
 * of a resize. The layouts are instead spread over many small maps by a hash of the id, and a
 * new lookup shares with the last one every small map that no changed track touches. The
 * ordered map is built only when the layouts are iterated.
 */
class BlockLayoutMap implements ReadonlyMap<string, BlockLayout> {
  private ordered: Map<string, BlockLayout> | undefined;

  constructor(
    readonly perTrack: readonly (readonly BlockLayout[])[],
    readonly buckets: readonly (ReadonlyMap<string, BlockLayout> | undefined)[],
  ) {}

  get(id: string): BlockLayout | undefined {
    return this.buckets[bucketOf(id, this.buckets.length)]?.get(id);
  }

  has(id: string): boolean {
    return this.buckets[bucketOf(id, this.buckets.length)]?.has(id) ?? false;
  }

  get size(): number {
    return this.inOrder().size;
  }

  forEach(
    callback: (value: BlockLayout, key: string, map: ReadonlyMap<string, BlockLayout>) => void,
    thisArg?: unknown,
  ): void {
    this.inOrder().forEach((value, key) => callback.call(thisArg, value, key, this));
  }

  entries(): MapIterator<[string, BlockLayout]> {
    return this.inOrder().entries();
  }

  keys(): MapIterator<string> {
    return this.inOrder().keys();
  }

  values(): MapIterator<BlockLayout> {
    return this.inOrder().values();
  }

  [Symbol.iterator](): MapIterator<[string, BlockLayout]> {
    return this.entries();
  }

  private inOrder(): Map<string, BlockLayout> {
    if (!this.ordered) {
      this.ordered = new Map();
      for (const layouts of this.perTrack) {
        for (const layout of layouts) this.ordered.set(layout.blockId, layout);
      }
    }
    return this.ordered;
  }
}

/** Small maps for all layouts; null when an id stands in two tracks, where the later track's wins. */
function bucketsAfresh(perTrack: readonly (readonly BlockLayout[])[]): {
  buckets: (Map<string, BlockLayout> | undefined)[];
  uniqueIds: boolean;
} {
  const count = bucketCountFor(perTrack.reduce((sum, layouts) => sum + layouts.length, 0));
  const buckets = new Array<Map<string, BlockLayout> | undefined>(count).fill(undefined);
  let uniqueIds = true;
  for (const layouts of perTrack) {
    for (const layout of layouts) {
      const b = bucketOf(layout.blockId, count);
      const bucket = (buckets[b] ??= new Map());
      const known = bucket.get(layout.blockId);
      // Within one track the layouts of one id are one record; across tracks they are not.
      if (known && known !== layout) uniqueIds = false;
      bucket.set(layout.blockId, layout);
    }
  }
  return { buckets, uniqueIds };
}

/** How many changed tracks are patched into the last lookup before it is built afresh. */
const MAX_PATCHED_TRACKS = 16;

/**
 * The last lookup with the layouts of the changed tracks replaced, or null when that cannot be
 * done exactly: too many changes, or an id that stands in more than one track.
 */
function patchedBuckets(
  last: {
    perTrack: readonly (readonly BlockLayout[])[];
    buckets: readonly (ReadonlyMap<string, BlockLayout> | undefined)[];
  },
  perTrack: readonly (readonly BlockLayout[])[],
): (ReadonlyMap<string, BlockLayout> | undefined)[] | null {
  if (last.perTrack.length !== perTrack.length) return null;
  const changed: number[] = [];
  for (let g = 0; g < perTrack.length; g++) {
    if (perTrack[g] !== last.perTrack[g]) {
      changed.push(g);
      if (changed.length > MAX_PATCHED_TRACKS) return null;
    }
  }
  const buckets = last.buckets.slice();
  const copies = new Map<number, Map<string, BlockLayout>>();
  const writable = (id: string) => {
    const b = bucketOf(id, buckets.length);
    let copy = copies.get(b);
    if (!copy) {
      copy = copyOf(buckets[b]);
      copies.set(b, copy);
      buckets[b] = copy;
    }
    return copy;
  };
  for (const g of changed) {
    for (const layout of last.perTrack[g] as readonly BlockLayout[]) {
      writable(layout.blockId).delete(layout.blockId);
    }
  }
  for (const g of changed) {
    for (const layout of perTrack[g] as readonly BlockLayout[]) {
      const bucket = writable(layout.blockId);
      const known = bucket.get(layout.blockId);
      if (known && known !== layout) return null;
      bucket.set(layout.blockId, layout);
    }
  }
  return buckets;
}

let lastLookup: {
  perTrack: readonly (readonly BlockLayout[])[];
  buckets: readonly (ReadonlyMap<string, BlockLayout> | undefined)[];
} | null = null;

let previousLayouts = new Map<string, TrackResult<readonly BlockLayout[]>>();

/**
 * Side-by-side columns for overlapping blocks, read by block id. Touching blocks share a column;
 * two identical blocks take columns 0 and 1 of 2. The totals depend on the order of the list:
 * a block's own count replaces what blocks before it raised, blocks after it may raise it again.
 * The layouts are frozen: later calls hand the unchanged ones out again.
 */
export function calculateBlockLayouts(
  blocks: readonly TimedBlock[],
): ReadonlyMap<string, BlockLayout> {
  const [perGroup, remembered] = perTrack(blocks, previousLayouts, layoutsOfTrack);
  previousLayouts = remembered;
  let buckets = lastLookup ? patchedBuckets(lastLookup, perGroup) : null;
  if (!buckets) {
    const fresh = bucketsAfresh(perGroup);
    buckets = fresh.buckets;
    // A lookup where an id stands in two tracks is never patched: which layout wins depends on
    // the order of the tracks, which only a fresh fill reproduces.
    lastLookup = fresh.uniqueIds ? { perTrack: perGroup, buckets } : null;
  } else {
    lastLookup = { perTrack: perGroup, buckets };
  }
  return new BlockLayoutMap(perGroup, buckets);
}
