// Each track column reads its share of the day and of the gestures from signals of its own.
// Handing every column a value derived from the whole day would make every change of the day
// reach every column and every block in it, if only to find that nothing changed there: during
// a resize that is the whole board at every pointer step. Writing each share only when its lists
// changed (a signal set to the value it holds notifies nobody) keeps a step within the track it
// changes; the outlines of a move and of a sweep likewise reach only the track that draws them.

import type { Block, BlockLayout, OverlapRegion, Track } from '$core/timetableTypes';
import type { Outline } from './gestures';
import {
  blocksOfTrack,
  layoutsOfTrack,
  NO_BLOCKS,
  NO_IDS,
  NO_LAYOUTS,
  NO_REGIONS,
  overlappingIdsOfTrack,
  overlapsOfTrack,
  type DayByTrack,
} from './dayByTrack';

/** What the board hands one track column of the day's blocks and what is derived from them. */
export class TrackShare {
  blocks = $state.raw<readonly Block[]>(NO_BLOCKS);
  overlaps = $state.raw<readonly OverlapRegion[]>(NO_REGIONS);
  overlappingIds = $state.raw<ReadonlySet<string>>(NO_IDS);
  layouts = $state.raw<ReadonlyMap<string, BlockLayout>>(NO_LAYOUTS);
  /** The outline of a move past the threshold that targets this track, else null. */
  moveOutline = $state.raw<Outline | null>(null);
  /** The outline of a sweep past the threshold in this track, else null. */
  createOutline = $state.raw<Outline | null>(null);
  /** The last round of `shareDay` that found the track on the board. */
  round = 0;
}

let rounds = 0;

export type OutlineKind = 'moveOutline' | 'createOutline';

/**
 * Shows an outline in the track `to` only (in none when null), taking it away from the track
 * `from` that showed it; answers the track that shows it now.
 */
export function showOutline(
  shares: ReadonlyMap<string, TrackShare>,
  kind: OutlineKind,
  from: string | null,
  to: string | null,
  outline: Outline,
): string | null {
  if (from !== null && from !== to) {
    const share = shares.get(from);
    if (share) share[kind] = null;
  }
  const share = to === null ? undefined : shares.get(to);
  if (share) {
    const shown = share[kind];
    if (shown?.top !== outline.top || shown.height !== outline.height) share[kind] = outline;
  }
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

function writeShare(share: TrackShare, day: DayByTrack, trackId: string): void {
  share.blocks = blocksOfTrack(day, trackId);
  share.overlaps = overlapsOfTrack(day, trackId);
  share.overlappingIds = overlappingIdsOfTrack(day, trackId);
  share.layouts = layoutsOfTrack(day, trackId);
}

/** The split and the track list that a board's shares were last brought up to. */
const lastShared = new WeakMap<
  Map<string, TrackShare>,
  { serial: number; tracks: readonly Track[] }
>();

/**
 * Brings every track's share up to the day and forgets the shares of tracks that went away. When
 * the day was split from the one shared last and the tracks are the same, only the tracks that
 * the split names as changed are written: a resize step touches one share, not a hundred.
 */
export function shareDay(
  shares: Map<string, TrackShare>,
  day: DayByTrack,
  tracks: readonly Track[],
): void {
  const last = lastShared.get(shares);
  lastShared.set(shares, { serial: day.serial, tracks });
  if (last?.tracks === tracks && last.serial === day.serial) return;
  if (last?.tracks === tracks && last.serial === day.base) {
    for (const trackId of day.changed) {
      const share = shares.get(trackId);
      if (share) writeShare(share, day, trackId);
    }
    return;
  }
  const round = ++rounds;
  for (const track of tracks) {
    const share = shareOf(shares, track.id);
    share.round = round;
    writeShare(share, day, track.id);
  }
  for (const [trackId, share] of shares) if (share.round !== round) shares.delete(trackId);
}
