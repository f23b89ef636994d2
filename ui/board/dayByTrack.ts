// The selected day's blocks, overlaps and column layouts, split by track for the board's columns.
//
// The board recomputes the day after every change of its blocks, which during a resize means at
// every pointer step, and mostly one block of one track has changed. Each track column derives
// its sorted blocks, gaps and preview from the lists it is handed, and each block reads its
// overlap and column from them; so a track whose blocks did not change is handed the very same
// lists and sets as before, and nothing in it runs again. Records are never changed in place
// (see the store), so the same record at the same place means the same block.

import { calculateBlockLayouts, findOverlaps } from '$core/overlapEngine';
import type { Block, BlockLayout, OverlapRegion } from '$core/timetableTypes';

/** What a track without blocks of the day is handed. */
export const NO_BLOCKS: readonly Block[] = Object.freeze([]);
export const NO_REGIONS: readonly OverlapRegion[] = Object.freeze([]);
export const NO_IDS: ReadonlySet<string> = new Set();
export const NO_LAYOUTS: ReadonlyMap<string, BlockLayout> = new Map();

interface Grouping {
  /** The list grouped; lists handed to the board are never changed afterwards. */
  source: readonly Block[];
  lists: Map<string, readonly Block[]>;
  /** Each block's position in its track's list. */
  positionOf: Int32Array;
  /** When the grouping patched the one before: the tracks whose lists it copied. */
  patched: readonly string[] | null;
}

/** What the board hands one column of the day. */
export interface TrackDay {
  blocks: readonly Block[];
  overlaps: readonly OverlapRegion[];
  overlappingIds: ReadonlySet<string>;
  layouts: ReadonlyMap<string, BlockLayout>;
}

/** The day as the board hands it to its columns. */
export interface DayByTrack {
  grouping: Grouping;
  tracks: ReadonlyMap<string, TrackDay>;
  /** Stands for this split; `base` is the serial of the split it was made from, else 0. */
  serial: number;
  base: number;
  /** The tracks whose `TrackDay` differs from the one in the split of serial `base`. */
  changed: readonly string[];
}

let serials = 0;

function groupAfresh(blocks: readonly Block[]): Grouping {
  const lists = new Map<string, Block[]>();
  const positionOf = new Int32Array(blocks.length);
  for (let i = 0; i < blocks.length; i++) {
    const block = blocks[i] as Block;
    let list = lists.get(block.trackId);
    if (!list) {
      list = [];
      lists.set(block.trackId, list);
    }
    positionOf[i] = list.length;
    list.push(block);
  }
  return { source: blocks, lists, positionOf, patched: null };
}

function sameItems<T>(a: readonly T[], b: readonly T[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * When every block stands where it stood or was replaced by a block of the same track, only the
 * lists of the tracks concerned are copied and patched, in one pass over the day. Otherwise the
 * day is grouped afresh and each track keeps its old list when its blocks are the same.
 */
function regroup(previous: Grouping | null, blocks: readonly Block[]): Grouping {
  if (!previous) return groupAfresh(blocks);
  if (previous.source === blocks) return previous;
  const source = previous.source;
  if (source.length === blocks.length) {
    let lists: Map<string, readonly Block[]> | null = null;
    let copied: Map<string, Block[]> | null = null;
    let patchable = true;
    for (let i = 0; i < blocks.length; i++) {
      const block = blocks[i] as Block;
      const before = source[i] as Block;
      if (block === before) continue;
      if (block.trackId !== before.trackId) {
        patchable = false;
        break;
      }
      lists ??= new Map(previous.lists);
      copied ??= new Map();
      let list = copied.get(block.trackId);
      if (!list) {
        list = (previous.lists.get(block.trackId) as readonly Block[]).slice();
        copied.set(block.trackId, list);
        lists.set(block.trackId, list);
      }
      list[previous.positionOf[i] as number] = block;
    }
    if (patchable) {
      return {
        source: blocks,
        lists: lists ?? previous.lists,
        positionOf: previous.positionOf,
        patched: copied ? [...copied.keys()] : [],
      };
    }
  }
  const fresh = groupAfresh(blocks);
  for (const [trackId, list] of fresh.lists) {
    const before = previous.lists.get(trackId);
    if (before && sameItems(before, list)) fresh.lists.set(trackId, before);
  }
  return fresh;
}

function idsOf(regions: readonly OverlapRegion[]): ReadonlySet<string> {
  const ids = new Set<string>();
  for (const region of regions) for (const id of region.blockIds) ids.add(id);
  return ids;
}

function trackDayOf(blocks: readonly Block[]): TrackDay {
  const overlaps = findOverlaps(blocks);
  return {
    blocks,
    overlaps: overlaps.length > 0 ? overlaps : NO_REGIONS,
    overlappingIds: overlaps.length > 0 ? idsOf(overlaps) : NO_IDS,
    layouts: calculateBlockLayouts(blocks),
  };
}

/**
 * The day split by track, reusing from `previous` the record of every track whose blocks did not
 * change. A track's overlaps and columns depend on its own blocks only, so they are computed for
 * the tracks that changed and nowhere else; a resize step, which patches one track's list, costs
 * that track and a copy of the map of tracks.
 */
export function dayByTrack(previous: DayByTrack | null, blocks: readonly Block[]): DayByTrack {
  const grouping = regroup(previous?.grouping ?? null, blocks);
  if (previous && grouping === previous.grouping) return previous;
  const serial = ++serials;
  if (previous && grouping.patched) {
    const tracks = new Map(previous.tracks);
    for (const trackId of grouping.patched) {
      tracks.set(trackId, trackDayOf(grouping.lists.get(trackId) as readonly Block[]));
    }
    return { grouping, tracks, serial, base: previous.serial, changed: grouping.patched };
  }
  const tracks = new Map<string, TrackDay>();
  const changed: string[] = [];
  for (const [trackId, list] of grouping.lists) {
    const before = previous?.tracks.get(trackId);
    if (before?.blocks === list) {
      tracks.set(trackId, before);
    } else {
      tracks.set(trackId, trackDayOf(list));
      changed.push(trackId);
    }
  }
  // A track whose last block of the day went has changed too.
  for (const trackId of previous?.tracks.keys() ?? []) {
    if (!tracks.has(trackId)) changed.push(trackId);
  }
  return { grouping, tracks, serial, base: previous?.serial ?? 0, changed };
}

/** Whether the track holds the block on the day. */
export function trackHoldsBlock(day: DayByTrack, trackId: string, blockId: string): boolean {
  return blocksOfTrack(day, trackId).some((block) => block.id === blockId);
}

/** A track's blocks of the day, in store order. */
export function blocksOfTrack(day: DayByTrack, trackId: string): readonly Block[] {
  return day.tracks.get(trackId)?.blocks ?? NO_BLOCKS;
}

/** A track's overlap regions. */
export function overlapsOfTrack(day: DayByTrack, trackId: string): readonly OverlapRegion[] {
  return day.tracks.get(trackId)?.overlaps ?? NO_REGIONS;
}

/** The ids of a track's blocks that lie in one of its overlap regions. */
export function overlappingIdsOfTrack(day: DayByTrack, trackId: string): ReadonlySet<string> {
  return day.tracks.get(trackId)?.overlappingIds ?? NO_IDS;
}

/** The column layouts of a track's blocks. */
export function layoutsOfTrack(day: DayByTrack, trackId: string): ReadonlyMap<string, BlockLayout> {
  return day.tracks.get(trackId)?.layouts ?? NO_LAYOUTS;
}
