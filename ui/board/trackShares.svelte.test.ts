import { flushSync } from 'svelte';
import { describe, expect, test } from 'vitest';
import type { Track } from '$core/timetableTypes';
import { keepShares, shareOf, showInTrack, type TrackShare } from './trackShares.svelte';

const TRACKS: Track[] = ['a', 'b'].map((id, order) => ({ id, name: id, order }));

/** Counts how often something reading both outlines of a track's share runs again. */
function watch(share: TrackShare): { runs: number; stop: () => void } {
  const counter = { runs: 0, stop: () => {} };
  counter.stop = $effect.root(() => {
    $effect(() => {
      void [share.moveOutline, share.createOutline];
      counter.runs++;
    });
  });
  flushSync();
  return counter;
}

describe('track shares', () => {
  test('an outline is shown by one track at a time', () => {
    const shares = new Map<string, TrackShare>();
    for (const track of TRACKS) shareOf(shares, track.id);
    const outline = { top: 40, height: 80 };
    let holder = showInTrack(shares, 'moveOutline', null, 'a', outline);
    const a = watch(shareOf(shares, 'a'));
    const b = watch(shareOf(shares, 'b'));
    // An equal outline, as every pointer step within one time step hands over, reaches no one:
    // not the track that shows it, and not the others.
    holder = showInTrack(shares, 'moveOutline', holder, 'a', { ...outline });
    flushSync();
    expect([a.runs, b.runs]).toEqual([1, 1]);
    holder = showInTrack(shares, 'moveOutline', holder, 'a', { top: 60, height: 80 });
    flushSync();
    expect([a.runs, b.runs]).toEqual([2, 1]);
    holder = showInTrack(shares, 'moveOutline', holder, 'b', outline);
    expect([shareOf(shares, 'a').moveOutline, shareOf(shares, 'b').moveOutline]).toEqual([
      null,
      outline,
    ]);
    expect(showInTrack(shares, 'moveOutline', holder, null, outline)).toBeNull();
    expect(shareOf(shares, 'b').moveOutline).toBeNull();
    a.stop();
    b.stop();
  });

  test('forgets the shares of tracks that went away', () => {
    const shares = new Map<string, TrackShare>();
    for (const track of TRACKS) shareOf(shares, track.id);
    keepShares(shares, TRACKS.slice(1));
    expect([...shares.keys()]).toEqual(['b']);
  });
});
