// Whether the document differs in content from the one last saved.
//
// The saved document is held as the lists and records of the moment it was taken. Because the
// store never changes a list or record, a part that is still the same object is unchanged, and
// any other is compared by content: two records are equal when they are the same object or their
// JSON texts are equal, each record's text computed once and cached by identity. Blocks are
// compared only in the lists of the days and tracks that were touched since, so a resize step
// compares one track's list, and a change taken back by hand compares equal again. An update
// keeps a block's place in the order of all blocks, so equal lists mean an equal order; only a
// replaced document, whose order may be any, is compared block by block in the order of all
// blocks.

import {
  byDayAndTrack,
  entryOf,
  forEachEntry,
  setEntry,
  type ByDayAndTrack,
} from './dayTrackIndex';
import type { Block, TimetableConfig, Track } from './timetableTypes';

type Lists = ReadonlyMap<string, ReadonlyMap<string, readonly Block[]>>;

/** The document as it was saved: its parts, all its blocks in store order, and its lists. */
export interface SavedDocument {
  config: TimetableConfig;
  tracks: readonly Track[];
  days: readonly string[];
  currentDay: string;
  blocks: readonly Block[];
  lists: Lists;
}

/** What the comparison reads of the document of now. */
export interface CurrentDocument {
  config: TimetableConfig;
  tracks: readonly Track[];
  days: readonly string[];
  currentDay: string;
  /** One track's blocks of one day, in store order; empty when it has none. */
  list: (day: string, trackId: string) => readonly Block[];
  /** All blocks in store order. */
  allBlocks: () => readonly Block[];
}

const NO_BLOCKS: readonly Block[] = Object.freeze([]);

const textOfRecord = new WeakMap<object, string>();

function recordText(value: unknown): string {
  if (typeof value !== 'object' || value === null) return JSON.stringify(value) ?? 'null';
  let text = textOfRecord.get(value);
  if (text === undefined) {
    text = JSON.stringify(value);
    textOfRecord.set(value, text);
  }
  return text;
}

/** Whether two values have one JSON text: `{ a: 1 }` and a copy of it → true. */
export function sameContent(current: unknown, saved: unknown): boolean {
  return current === saved || recordText(current) === recordText(saved);
}

/** Whether two lists hold records of one content in one order, each compared on its own. */
export function sameRecords(current: readonly unknown[], saved: readonly unknown[]): boolean {
  if (current === saved) return true;
  if (current.length !== saved.length) return false;
  for (let i = 0; i < current.length; i++) {
    if (current[i] !== saved[i] && recordText(current[i]) !== recordText(saved[i])) return false;
  }
  return true;
}

function sameItems(a: readonly Block[], b: readonly Block[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * The days and tracks whose lists do not hold the same blocks in both maps: what has been
 * touched since a save that took `saved` while the lists were already `current`.
 */
export function listsDiffering(current: Lists, saved: Lists): ByDayAndTrack<true> {
  const differing = byDayAndTrack<true>();
  const compare = (day: string, trackId: string) => {
    const now = entryOf(current, day, trackId) ?? NO_BLOCKS;
    if (!sameItems(now, entryOf(saved, day, trackId) ?? NO_BLOCKS)) {
      setEntry(differing, day, trackId, true);
    }
  };
  forEachEntry(current, compare);
  forEachEntry(saved, compare);
  return differing;
}

/**
 * Whether the document differs in content from the saved one. `touched` names the lists changed
 * since the save, or is null when the whole document was replaced since then.
 */
export function differsFromSaved(
  current: CurrentDocument,
  saved: SavedDocument,
  touched: ByDayAndTrack<true> | null,
): boolean {
  return !(
    sameContent(current.currentDay, saved.currentDay) &&
    sameContent(current.config, saved.config) &&
    sameContent(current.days, saved.days) &&
    sameRecords(current.tracks, saved.tracks) &&
    sameBlocks(current, saved, touched)
  );
}

function sameBlocks(
  current: CurrentDocument,
  saved: SavedDocument,
  touched: ByDayAndTrack<true> | null,
): boolean {
  if (touched === null) return sameRecords(current.allBlocks(), saved.blocks);
  for (const [day, trackIds] of touched) {
    for (const trackId of trackIds.keys()) {
      const savedList = entryOf(saved.lists, day, trackId) ?? NO_BLOCKS;
      if (!sameRecords(current.list(day, trackId), savedList)) return false;
    }
  }
  return true;
}
