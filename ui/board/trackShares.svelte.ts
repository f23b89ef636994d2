// What one track column at a time draws of a gesture: the outlines of a move and of a sweep, and
// the block a resize holds. Each column reads them from signals of its own, so a pointer step,
// a press or a release reaches only the track concerned (and the one that stops drawing an
// outline), not every column.

import type { Track } from '$core/timetableTypes';
import type { Outline } from './gestures';

/** What one track column draws of the board's gestures. */
export class TrackShare {
  /** The outline of a move past the threshold that targets this track, else null. */
  moveOutline = $state.raw<Outline | null>(null);
  /** The outline of a sweep past the threshold in this track, else null. */
  createOutline = $state.raw<Outline | null>(null);
  /** The id of this track's block that a resize holds, else null. */
  resizingBlockId = $state.raw<string | null>(null);
}

export type ShareKind = keyof TrackShare;

/** Outlines are the same when they have one top and height; ids when they are equal. */
function sameShown(a: Outline | string | null, b: Outline | string | null): boolean {
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return a === b;
  return a.top === b.top && a.height === b.height;
}

/**
 * Shows `value` in the track `to` only (in none when null), taking it away from the track
 * `from` that showed it; answers the track that shows it now.
 */
export function showInTrack<K extends ShareKind>(
  shares: ReadonlyMap<string, TrackShare>,
  kind: K,
  from: string | null,
  to: string | null,
  value: TrackShare[K],
): string | null {
  if (from !== null && from !== to) {
    const share = shares.get(from);
    if (share) share[kind] = null;
  }
  const share = to === null ? undefined : shares.get(to);
  if (share && !sameShown(share[kind], value)) share[kind] = value;
  return to;
}

/** The share of a track, made when the track is first asked for. */
export function shareOf(shares: Map<string, TrackShare>, trackId: string): TrackShare {
  let share = shares.get(trackId);
  if (!share) {
    share = new TrackShare();
    shares.set(trackId, share);
  }
  return share;
}

/** Forgets the shares of tracks that went away. */
export function keepShares(shares: Map<string, TrackShare>, tracks: readonly Track[]): void {
  if (shares.size === 0) return;
  // eslint-disable-next-line svelte/prefer-svelte-reactivity -- a lookup for this call only
  const kept = new Set(tracks.map((track) => track.id));
  for (const trackId of shares.keys()) if (!kept.has(trackId)) shares.delete(trackId);
}
