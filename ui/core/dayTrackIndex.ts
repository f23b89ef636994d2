// Values kept per day and per track: the store's block lists and what the unsaved-changes check
// knows of them. Plain maps of maps, keyed by day name and then by track id, so that no name or id
// can be mistaken for a pair of others; none of them is state a view reads.

import type { Block } from './timetableTypes';

export type ByDayAndTrack<V> = Map<string, Map<string, V>>;

/** An empty map by day and track. */
export function byDayAndTrack<V>(): ByDayAndTrack<V> {
  return new Map();
}

export function entryOf<V>(
  map: ReadonlyMap<string, ReadonlyMap<string, V>>,
  day: string,
  trackId: string,
): V | undefined {
  return map.get(day)?.get(trackId);
}

/** Sets the entry of the day and track. */
export function setEntry<V>(map: ByDayAndTrack<V>, day: string, trackId: string, value: V): void {
  let ofDay = map.get(day);
  if (!ofDay) {
    ofDay = new Map();
    map.set(day, ofDay);
  }
  ofDay.set(trackId, value);
}

/** Calls `visit` with every day, track and value. */
export function forEachEntry<V>(
  map: ReadonlyMap<string, ReadonlyMap<string, V>>,
  visit: (day: string, trackId: string, value: V) => void,
): void {
  for (const [day, ofDay] of map) for (const [trackId, value] of ofDay) visit(day, trackId, value);
}

/** The map with every value replaced by what `convert` makes of it. */
export function mapEntries<V, W>(
  map: ReadonlyMap<string, ReadonlyMap<string, V>>,
  convert: (value: V) => W,
): ByDayAndTrack<W> {
  const converted = byDayAndTrack<W>();
  forEachEntry(map, (day, trackId, value) => setEntry(converted, day, trackId, convert(value)));
  return converted;
}

/** The blocks by day and track, each list in the order of the blocks handed in. */
export function groupByDayAndTrack(blocks: readonly Block[]): ByDayAndTrack<Block[]> {
  const grouped = byDayAndTrack<Block[]>();
  for (const block of blocks) {
    const list = entryOf(grouped, block.day, block.trackId);
    if (list) list.push(block);
    else setEntry(grouped, block.day, block.trackId, [block]);
  }
  return grouped;
}

/** The blocks by id, those with one id in the order of the blocks handed in. */
export function groupById(blocks: readonly Block[]): Map<string, readonly Block[]> {
  const byId = new Map<string, Block[]>();
  for (const block of blocks) {
    const twins = byId.get(block.id);
    if (twins) twins.push(block);
    else byId.set(block.id, [block]);
  }
  return byId;
}
