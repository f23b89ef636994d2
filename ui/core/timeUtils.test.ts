import { describe, expect, test } from 'vitest';
import type { DisplayStatus, TimetableConfig, Track } from './timetableTypes';
import {
  STATUS_COLORS,
  boardConfig,
  clampToDay,
  durationToPixels,
  formatTime,
  formatTimePastMidnight,
  getHourMarkers,
  getTimetableHeight,
  globalTimeRange,
  minutesToPixels,
  parseTime,
  pixelsToMinutes,
  snapToResolution,
  trackConfig,
} from './timeUtils';

const config: TimetableConfig = {
  startHour: 12,
  endHour: 24,
  timeResolution: 15,
  pixelsPerHour: 80,
};

function window(startHour: number, endHour: number): TimetableConfig {
  return { ...config, startHour, endHour };
}

function track(id: string, fields: Partial<Track> = {}): Track {
  return { id, name: id, order: 0, ...fields };
}

describe('formatTime', () => {
  test.each([
    [0, '00:00'],
    [75, '01:15'],
    [1439, '23:59'],
    [1440, '00:00'],
    [1530, '01:30'],
    [2880, '00:00'],
    [-30, '-1:30'],
    [-90, '-2:30'],
    [-600, '-10:00'],
  ])('%d → %s', (minutes, text) => {
    expect(formatTime(minutes)).toBe(text);
  });
});

describe('formatTimePastMidnight', () => {
  test.each([
    [0, '00:00'],
    [1439, '23:59'],
    [1440, '24:00'],
    [1530, '25:30'],
    [2880, '48:00'],
    [-90, '-2:30'],
  ])('%d → %s', (minutes, text) => {
    expect(formatTimePastMidnight(minutes)).toBe(text);
  });
});

describe('parseTime', () => {
  test.each([
    ['09:05', 545],
    ['24:00', 1440],
    ['9:', 540],
    ['1:2:3', 62],
    [' 10 : 30 ', 630],
    [':', 0],
    ['00:00', 0],
  ])('%j → %d', (text, minutes) => {
    expect(parseTime(text)).toBe(minutes);
  });

  test.each(['', '0930', 'ab:cd', '10:x', '1e1:00', '0x1:00'])('%j is not a number', (text) => {
    expect(parseTime(text)).toBeNaN();
  });
});

describe('snapToResolution', () => {
  test.each([
    [52, 15, 45],
    [53, 15, 60],
    [7.5, 15, 15],
    [-7.5, 15, 0],
    [22.5, 15, 30],
    [-22.5, 15, -15],
    [-8, 15, -15],
    [100, 30, 90],
  ])('%d by %d → %d', (value, step, snapped) => {
    expect(snapToResolution(value, step)).toBe(snapped);
  });
});

describe('pixel geometry', () => {
  test.each([
    [100, 795],
    [10, 735],
    [-20, 705],
    [0, 720],
  ])('pointer %d px below the area top → minute %d', (offset, minutes) => {
    expect(pixelsToMinutes(300 + offset, { top: 300 }, config)).toBe(minutes);
  });

  test.each([
    [750, 40],
    [690, -40],
    [720, 0],
  ])('minutesToPixels(%d) = %d', (minutes, pixels) => {
    expect(minutesToPixels(minutes, config)).toBe(pixels);
  });

  test('durationToPixels is signed', () => {
    expect(durationToPixels(600, 690, config)).toBe(120);
    expect(durationToPixels(690, 600, config)).toBe(-120);
  });

  test('getTimetableHeight of 12 to 24 at 80 px per hour is 960', () => {
    expect(getTimetableHeight(config)).toBe(960);
  });
});

describe('clampToDay', () => {
  test.each([
    [700, window(12, 24), 720],
    [1500, window(12, 24), 1440],
    [800, window(12, 24), 800],
    [720, window(12, 24), 720],
    [1440, window(12, 24), 1440],
    [100, window(20, 10), 1200],
    [1300, window(20, 10), 1200],
  ])('%d in %j → %d', (minutes, cfg, clamped) => {
    expect(clampToDay(minutes, cfg)).toBe(clamped);
  });
});

describe('getHourMarkers', () => {
  test('12 to 24 gives 13 marks from 12:00 to 00:00', () => {
    const marks = getHourMarkers(window(12, 24));
    expect(marks).toHaveLength(13);
    expect(marks[0]).toEqual({ label: '12:00', minutes: 720 });
    expect(marks[12]).toEqual({ label: '00:00', minutes: 1440 });
  });

  test('22 to 26 runs past midnight', () => {
    expect(getHourMarkers(window(22, 26)).map((m) => m.label)).toEqual([
      '22:00',
      '23:00',
      '00:00',
      '01:00',
      '02:00',
    ]);
  });

  test('a start after the end gives none', () => {
    expect(getHourMarkers(window(20, 10))).toEqual([]);
  });

  test.each([
    [12, Infinity],
    [-Infinity, 24],
    [-Infinity, Infinity],
    [Infinity, Infinity],
    [NaN, 24],
  ])('a window from %d to %d gives none instead of counting forever', (start, end) => {
    expect(getHourMarkers(window(start, end))).toEqual([]);
  });

  test('an hour too large to count on from gives one mark', () => {
    expect(getHourMarkers(window(2 ** 53, 2 ** 53 + 4)).map((m) => m.minutes)).toEqual([
      60 * 2 ** 53,
    ]);
  });
});

describe('board window and track window', () => {
  const a = track('A', { dayConfigs: { 'Day 1': { startHour: 8, endHour: 20 } } });
  const b = track('B');

  test.each([
    ['no tracks', [], 'Day 1', { startHour: 12, endHour: 24 }],
    ['tracks without hours', [b, track('C')], 'Day 1', { startHour: 12, endHour: 24 }],
    ['A with a track without hours', [a, b], 'Day 1', { startHour: 8, endHour: 24 }],
    ['the same on a day without entries', [a, b], 'Day 2', { startHour: 12, endHour: 24 }],
    ['A alone', [a], 'Day 1', { startHour: 8, endHour: 20 }],
    [
      'an entry with only an end takes its start from the document',
      [track('E', { dayConfigs: { 'Day 1': { endHour: 18 } } }), a],
      'Day 1',
      { startHour: 8, endHour: 20 },
    ],
    [
      "the track's own hours when the day has no entry",
      [track('O', { startHour: 6, endHour: 22 })],
      'Day 1',
      { startHour: 6, endHour: 22 },
    ],
    [
      'the seeds hold the board within 24 and 0',
      [track('L', { startHour: 25, endHour: 27 })],
      'Day 1',
      { startHour: 24, endHour: 27 },
    ],
    [
      'hour 0 counts as present, null as absent',
      [
        track('Z', {
          dayConfigs: { 'Day 1': { startHour: 0, endHour: null as unknown as number } },
        }),
      ],
      'Day 1',
      { startHour: 0, endHour: 24 },
    ],
    ['a day name that is an object key', [a], 'constructor', { startHour: 12, endHour: 24 }],
  ] as [string, Track[], string, object][])('%s', (_, tracks, day, range) => {
    expect(globalTimeRange(config, tracks, day)).toEqual(range);
  });

  test('the track window falls back to the board, not the document', () => {
    const board = boardConfig(config, globalTimeRange(config, [a, b], 'Day 1'));
    expect(board).toEqual({ ...config, startHour: 8, endHour: 24 });
    expect(trackConfig(a, board, 'Day 1')).toEqual({ ...config, startHour: 8, endHour: 20 });
    expect(trackConfig(b, board, 'Day 1')).toEqual({ ...config, startHour: 8, endHour: 24 });
  });

  test('an entry holding only endHour takes its start from the board', () => {
    const e = track('E', { dayConfigs: { 'Day 1': { endHour: 18 } } });
    const board = boardConfig(config, globalTimeRange(config, [e, a], 'Day 1'));
    expect(trackConfig(e, board, 'Day 1')).toMatchObject({ startHour: 8, endHour: 18 });
  });

  test('an empty day reads no entry', () => {
    const t = track('T', { startHour: 9, dayConfigs: { '': { startHour: 3 } } });
    expect(trackConfig(t, config, '')).toMatchObject({ startHour: 9, endHour: 24 });
  });

  test('boardConfig keeps the field order and the further fields of the config', () => {
    const loaded = { ...config, theme: 'dark' } as TimetableConfig;
    expect(Object.keys(boardConfig(loaded, { startHour: 1, endHour: 2 }))).toEqual([
      'startHour',
      'endHour',
      'timeResolution',
      'pixelsPerHour',
      'theme',
    ]);
  });
});

test('STATUS_COLORS has a colour for each status and none for anything else', () => {
  expect({ ...STATUS_COLORS }).toEqual({
    planned: 'var(--kw-color-yellow, #ffcc00)',
    warning: '#ff9500',
    confirmed: '#00cc66',
    conflict: '#ff4444',
  });
  expect(STATUS_COLORS['constructor' as DisplayStatus]).toBeUndefined();
});
