import { flushSync } from 'svelte';
import { describe, expect, test } from 'vitest';
import type { Block, Track } from '$core/timetableTypes';
import { dayByTrack } from './dayByTrack';
import { shareDay, shareOf, showOutline, type TrackShare } from './trackShares.svelte';

const TRACKS: Track[] = ['a', 'b'].map((id, order) => ({ id, name: id, order }));

function block(id: string, trackId: string, startMinutes: number, endMinutes: number): Block {
  return { id, trackId, title: id, startMinutes, endMinutes, day: 'Day 1' };
}

/** Counts how often something reading every part of a track's share runs again. */
function watch(share: TrackShare): { runs: number; stop: () => void } {
  const counter = { runs: 0, stop: () => {} };
  counter.stop = $effect.root(() => {
    $effect(() => {
      void [share.blocks, share.overlaps, share.overlappingIds, share.layouts];
      void [share.moveOutline, share.createOutline];
      counter.runs++;
    });
  });
  flushSync();
  return counter;
}

describe('track shares', () => {
  test('a change in one track reaches only what reads that track', () => {
    const blocks = [block('a1', 'a', 600, 720), block('b1', 'b', 600, 660)];
    const shares = new Map<string, TrackShare>();
    const first = dayByTrack(null, blocks);
    shareDay(shares, first, TRACKS);
    const a = watch(shareOf(shares, 'a'));
    const b = watch(shareOf(shares, 'b'));

    const resized = [{ ...blocks[0]!, endMinutes: 735 }, blocks[1]!];
    shareDay(shares, dayByTrack(first, resized), TRACKS);
    flushSync();
    expect([a.runs, b.runs]).toEqual([2, 1]);
    expect(shareOf(shares, 'a').blocks).toEqual([resized[0]]);
    a.stop();
    b.stop();
  });

  test('an outline is shown by one track at a time', () => {
    const shares = new Map<string, TrackShare>();
    shareDay(shares, dayByTrack(null, []), TRACKS);
    const outline = { top: 40, height: 80 };
    let holder = showOutline(shares, 'moveOutline', null, 'a', outline);
    const b = watch(shareOf(shares, 'b'));
    holder = showOutline(shares, 'moveOutline', holder, 'a', { ...outline });
    flushSync();
    expect(b.runs).toBe(1);
    holder = showOutline(shares, 'moveOutline', holder, 'b', outline);
    expect([shareOf(shares, 'a').moveOutline, shareOf(shares, 'b').moveOutline]).toEqual([
      null,
      outline,
    ]);
    expect(showOutline(shares, 'moveOutline', holder, null, outline)).toBeNull();
    expect(shareOf(shares, 'b').moveOutline).toBeNull();
    b.stop();
  });

  test('a split made from one that was never shared brings every share up to it', () => {
    const blocks = [block('a1', 'a', 600, 720), block('b1', 'b', 600, 660)];
    const shares = new Map<string, TrackShare>();
    const first = dayByTrack(null, blocks);
    shareDay(shares, first, TRACKS);
    // Two changes before the board shares again: the second split names only track a.
    const second = dayByTrack(first, [blocks[0]!, { ...blocks[1]!, endMinutes: 690 }]);
    const third = dayByTrack(second, [
      { ...blocks[0]!, endMinutes: 735 },
      second.grouping.source[1]!,
    ]);
    expect(third.changed).toEqual(['a']);
    shareDay(shares, third, TRACKS);
    expect(shareOf(shares, 'a').blocks.map((b) => b.endMinutes)).toEqual([735]);
    expect(shareOf(shares, 'b').blocks.map((b) => b.endMinutes)).toEqual([690]);
  });

  test('forgets the shares of tracks that went away', () => {
    const shares = new Map<string, TrackShare>();
    shareDay(shares, dayByTrack(null, []), TRACKS);
    shareDay(shares, dayByTrack(null, []), TRACKS.slice(1));
    expect([...shares.keys()]).toEqual(['b']);
  });
});
