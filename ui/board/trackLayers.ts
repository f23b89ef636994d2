// What a track column draws under and between its blocks: the hour lines, the hatched hours
// outside the track's window, the free gaps between blocks and the preview of the block a click
// would create. Plain functions of the track's window (in minutes) and its blocks sorted by start
// (as the track's layout sorts them), so the column derives each of them once per change of its
// own block list.

import {
  durationToPixels,
  getHourMarkers,
  getTimetableHeight,
  minutesToPixels,
} from '$core/timeUtils';
import type { Block, TimetableConfig } from '$core/timetableTypes';

/** One free stretch of the track window between blocks. */
export interface FreeGap {
  startMinutes: number;
  endMinutes: number;
  duration: number;
}

/** Where a click on free space would place a new block; `start` is not on the time step. */
export interface HoverPreview {
  start: number;
  duration: number;
  top: number;
  height: number;
}

/** The part of a hover preview the board takes at a press. */
export type AdaptivePreview = Pick<HoverPreview, 'start' | 'duration'>;

/** The edge of a block a resize moves. */
export type ResizeHandle = 'top' | 'bottom';

/** A track's window in minutes: `{ start: 720, end: 1440 }` for 12:00 to 24:00. */
export interface MinuteWindow {
  start: number;
  end: number;
}

/** A band across the track area, in pixels. */
export interface Band {
  top: number;
  height: number;
}

type TimedBlock = Pick<Block, 'startMinutes' | 'endMinutes'>;

/** The window of a configuration in minutes: hours 12 to 24 → `{ start: 720, end: 1440 }`. */
export function minuteWindow(config: TimetableConfig): MinuteWindow {
  return { start: 60 * config.startHour, end: 60 * config.endHour };
}

/** Whether a minute lies in the window: its start included, its end not. */
export function isInWindow(minutes: number, window: MinuteWindow): boolean {
  return minutes >= window.start && minutes < window.end;
}

/**
 * The free stretches of the window around blocks sorted by start: with 720 to 1440 and one block
 * 780 to 840, 720–780 and 840–1440. Overlapping or nested blocks open no gap, since the running
 * end only grows; a block starting after the window's end still closes the gap at its start.
 */
export function freeGaps(sorted: readonly TimedBlock[], window: MinuteWindow): FreeGap[] {
  const gaps: FreeGap[] = [];
  let runningEnd = window.start;
  const add = (startMinutes: number, endMinutes: number) =>
    gaps.push({ startMinutes, endMinutes, duration: endMinutes - startMinutes });
  for (const block of sorted) {
    if (block.startMinutes > runningEnd) add(runningEnd, block.startMinutes);
    runningEnd = Math.max(runningEnd, block.endMinutes);
  }
  if (runningEnd < window.end) add(runningEnd, window.end);
  return gaps;
}

/** The label of a gap: 45 → "45m", 90 → "1h 30m", 720 → "12h". */
export function formatGapDuration(duration: number): string {
  if (duration < 60) return `${duration}m`;
  const hours = Math.floor(duration / 60);
  const minutes = duration - 60 * hours;
  return minutes === 0 ? `${hours}h` : `${hours}h ${minutes}m`;
}

/**
 * The preview of a new block around the hover minute: the default length, or the gap's when the
 * gap is shorter, centred on the minute and pushed wholly into the gap; null when the minute is
 * none or lies in a block (a block starting at the minute covers it, one ending there does not).
 */
export function hoverPreview(
  hoverMinute: number | null,
  sorted: readonly TimedBlock[],
  window: MinuteWindow,
  defaultDuration: number,
  coordinates: TimetableConfig,
): HoverPreview | null {
  if (hoverMinute === null) return null;
  let gapStart = window.start;
  let gapEnd = window.end;
  for (const block of sorted) {
    if (block.endMinutes <= hoverMinute) {
      gapStart = Math.max(gapStart, block.endMinutes);
    } else if (block.startMinutes > hoverMinute) {
      gapEnd = Math.min(gapEnd, block.startMinutes);
      break;
    } else {
      return null;
    }
  }
  const gapLength = gapEnd - gapStart;
  if (!(gapLength > 0)) return null;
  const duration = Math.min(defaultDuration, gapLength);
  let start = hoverMinute - duration / 2;
  if (start < gapStart) start = gapStart;
  if (start + duration > gapEnd) start = gapEnd - duration;
  return {
    start,
    duration,
    top: minutesToPixels(start, coordinates),
    height: durationToPixels(start, start + duration, coordinates),
  };
}

/**
 * The hatched bands of the track area outside the track's window, at most one above and one
 * below it, held within the area: a track window of 14 to 20 on a board of 12 to 24 at 80 px per
 * hour gives 0–160 and 640–960.
 */
export function unavailableAreas(track: TimetableConfig, coordinates: TimetableConfig): Band[] {
  const areaHeight = getTimetableHeight(coordinates);
  const within = (pixels: number) => Math.min(Math.max(pixels, 0), areaHeight);
  const bands: Band[] = [];
  if (track.startHour > coordinates.startHour) {
    bands.push({ top: 0, height: within(minutesToPixels(60 * track.startHour, coordinates)) });
  }
  if (track.endHour < coordinates.endHour) {
    const top = within(minutesToPixels(60 * track.endHour, coordinates));
    bands.push({ top, height: areaHeight - top });
  }
  return bands;
}

/** The tops of an area's hour lines: one per hour marker of the board window, both ends included. */
export function gridLineTops(coordinates: TimetableConfig): number[] {
  return getHourMarkers(coordinates).map((line) => minutesToPixels(line.minutes, coordinates));
}
