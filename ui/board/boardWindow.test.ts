import { describe, expect, test } from 'vitest';
import { MAX_END_HOUR } from '$core/timeUtils';
import type { TimetableConfig, Track } from '$core/timetableTypes';
import { drawnBoardConfig, drawnTrackConfig, MIN_START_HOUR, trackConfigs } from './boardWindow';

const BOARD: TimetableConfig = {
  startHour: 12,
  endHour: 24,
  pixelsPerHour: 80,
  timeResolution: 15,
};

function track(id: string, hours: Partial<Track> = {}): Track {
  return { id, name: id, order: 0, ...hours };
}

describe('drawnBoardConfig', () => {
  test('hands back a window within the limits as it is', () => {
    expect(drawnBoardConfig(BOARD)).toBe(BOARD);
  });

  test.each([
    [8, 100_000_000, 8, MAX_END_HOUR],
    [-100_000_000, 24, MIN_START_HOUR, 24],
    [-1e308, 1e308, MIN_START_HOUR, MAX_END_HOUR],
    [24, 168, 24, 168],
  ])('draws %d to %d as %d to %d', (startHour, endHour, drawnStart, drawnEnd) => {
    const config = { ...BOARD, startHour, endHour };
    expect(drawnBoardConfig(config)).toEqual({
      ...BOARD,
      startHour: drawnStart,
      endHour: drawnEnd,
    });
    expect(config).toEqual({ ...BOARD, startHour, endHour });
  });
});

describe('drawnTrackConfig', () => {
  test.each<[string, Partial<Track>, string | null, number, number]>([
    ['no hours of its own', {}, 'Day 1', 8, 30],
    ['its own hours', { startHour: 10, endHour: 20 }, 'Day 1', 10, 20],
    [
      'a window for the day',
      { endHour: 20, dayConfigs: { 'Day 1': { startHour: 0 } } },
      'Day 1',
      8,
      20,
    ],
    ['a window for another day', { dayConfigs: { 'Day 2': { startHour: 9 } } }, 'Day 1', 8, 30],
    ['no day selected', { dayConfigs: { '': { startHour: 9 } } }, null, 8, 30],
    ['a window past the board', { startHour: 9, endHour: 100_000_000 }, 'Day 1', 9, 30],
  ])('a track with %s', (_, hours, day, startHour, endHour) => {
    const board = { ...BOARD, startHour: 8, endHour: 30 };
    expect(drawnTrackConfig(track('t', hours), board, day)).toEqual({
      ...board,
      startHour,
      endHour,
    });
  });
});

describe('trackConfigs', () => {
  const tracks = [track('a', { startHour: 14 }), track('b')];

  test('keeps the record of a track whose window stays', () => {
    const first = trackConfigs(tracks, BOARD, 'Day 1', new Map());
    const renamed = [{ ...tracks[0]!, name: 'Main' }, track('b', { endHour: 20 })];
    const second = trackConfigs(renamed, { ...BOARD }, 'Day 1', first);
    expect(second.get('a')).toBe(first.get('a'));
    expect(second.get('b')).toEqual({ ...BOARD, endHour: 20 });
  });

  test('draws every track anew when the scale changes', () => {
    const first = trackConfigs(tracks, BOARD, 'Day 1', new Map());
    const zoomed = trackConfigs(tracks, { ...BOARD, pixelsPerHour: 100 }, 'Day 1', first);
    expect(zoomed.get('a')).toEqual({ ...BOARD, pixelsPerHour: 100, startHour: 14 });
  });
});
