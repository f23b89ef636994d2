import { describe, expect, test } from 'vitest';
import { trackLayout } from '$core/overlapEngine';
import type { Block, TimetableConfig } from '$core/timetableTypes';
import {
  formatGapDuration,
  freeGaps,
  gridLineTops,
  hoverPreview,
  unavailableAreas,
  type MinuteWindow,
} from './trackLayers';

const board: TimetableConfig = {
  startHour: 12,
  endHour: 24,
  timeResolution: 15,
  pixelsPerHour: 80,
};
const noon: MinuteWindow = { start: 720, end: 1440 };

const span = (startMinutes: number, endMinutes: number) => ({ startMinutes, endMinutes });

/** The spans as one track's blocks, by start as the track's layout sorts them. */
function byStart(spans: { startMinutes: number; endMinutes: number }[]): readonly Block[] {
  const blocks = spans.map((s, i) => ({ id: `b${i}`, trackId: 't', title: '', day: 'D', ...s }));
  return trackLayout(blocks).blocksByStart;
}

describe('freeGaps', () => {
  test.each([
    ['an empty track has one gap over its window', [], [[720, 1440]]],
    ['touching blocks leave no gap between them', [span(720, 780), span(780, 840)], [[840, 1440]]],
    [
      'overlapping blocks open no false gap; the next gap starts at the later end',
      [span(600, 720), span(660, 780)],
      [[780, 1440]],
    ],
    ['a nested block opens none', [span(720, 900), span(750, 780)], [[900, 1440]]],
    [
      'blocks out of order are sorted first',
      [span(1200, 1260), span(780, 840)],
      [
        [720, 780],
        [840, 1200],
        [1260, 1440],
      ],
    ],
    [
      'a block after the window closes a gap that reaches past it',
      [span(1500, 1560)],
      [[720, 1500]],
    ],
    ['a block filling the window leaves none', [span(700, 1500)], []],
  ])('%s', (_name, blocks, expected) => {
    const gaps = freeGaps(byStart(blocks), noon);
    expect(gaps.map((g) => [g.startMinutes, g.endMinutes])).toEqual(expected);
    for (const gap of gaps) expect(gap.duration).toBe(gap.endMinutes - gap.startMinutes);
  });
});

describe('formatGapDuration', () => {
  test.each([
    [45, '45m'],
    [5, '5m'],
    [60, '1h'],
    [90, '1h 30m'],
    [120, '2h'],
    [720, '12h'],
    [725, '12h 5m'],
  ])('%i minutes read %s', (minutes, label) => {
    expect(formatGapDuration(minutes)).toBe(label);
  });
});

describe('hoverPreview', () => {
  // A 40-minute gap from 13:00 to 13:40 between two blocks, and free time from 15:00 to 24:00.
  const blocks = byStart([span(720, 780), span(820, 900)]);

  test.each([
    ['the middle of a 40-minute gap gives exactly that gap', 800, blocks, 780, 40],
    ['10 minutes below the start of a large gap starts at the gap', 910, blocks, 900, 60],
    ['near the end of a gap it ends at the gap end', 1430, blocks, 1380, 60],
    ['in the open it is centred on the minute', 1200, blocks, 1170, 60],
    ['a block ending at the minute does not cover it', 780, blocks, 780, 40],
    ['a gap at the window start counts from the window start', 735, [span(780, 840)], 720, 60],
  ])('%s', (_name, minute, sorted, start, duration) => {
    const preview = hoverPreview(minute, sorted, noon, 60, board);
    expect(preview).toEqual({
      start,
      duration,
      top: ((start - 720) / 60) * 80,
      height: (duration / 60) * 80,
    });
  });

  test.each([
    ['no hover minute', null],
    ['a minute at a block start (pointer just above it, rounded onto it)', 820],
    ['a minute inside a block', 750],
  ])('none for %s', (_name, minute) => {
    expect(hoverPreview(minute, blocks, noon, 60, board)).toBeNull();
  });

  test('a shorter default length is kept and the start is not put on the step', () => {
    expect(hoverPreview(1200, blocks, noon, 25, board)?.start).toBe(1187.5);
  });

  test('a gap of no length gives none', () => {
    expect(hoverPreview(720, [span(600, 720)], { start: 720, end: 720 }, 60, board)).toBeNull();
  });
});

describe('unavailableAreas', () => {
  const window = (startHour: number, endHour: number) => ({ ...board, startHour, endHour });

  test.each([
    ['a track over the whole board has none', window(12, 24), []],
    [
      'a narrower track is hatched above and below',
      window(14, 20),
      [
        { top: 0, height: 160 },
        { top: 640, height: 320 },
      ],
    ],
    ['a track ending early is hatched below only', window(12, 20), [{ top: 640, height: 320 }]],
    [
      'a window reaching past the board is hatched no further than the area',
      window(26, 30),
      [{ top: 0, height: 960 }],
    ],
  ])('%s', (_name, track, bands) => {
    expect(unavailableAreas(track, board)).toEqual(bands);
  });
});

describe('gridLineTops', () => {
  test('one line per hour of the window, both ends included, at its top', () => {
    expect(gridLineTops({ ...board, startHour: 12, endHour: 14, pixelsPerHour: 80 })).toEqual([
      0, 80, 160,
    ]);
  });
});
