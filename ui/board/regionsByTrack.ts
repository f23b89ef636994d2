// A track column draws the overlap regions of its own track only, out of a list that may hold
// every track's regions or stretches.

import type { OverlapStretch } from '$core/timetableTypes';

/**
 * The regions of one track, in their order; the list itself when it holds no other track's, so
 * a board that hands each track its own regions gets them back unchanged.
 */
export function regionsOfTrack<R extends OverlapStretch>(
  regions: readonly R[],
  trackId: string,
): readonly R[] {
  return regions.every((region) => region.trackId === trackId)
    ? regions
    : regions.filter((region) => region.trackId === trackId);
}
