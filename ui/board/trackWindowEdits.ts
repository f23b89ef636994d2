// What a value typed into a track's time settings writes. The fields show the window as a start
// hour and a length; the store keeps a start hour and an end hour.

import { MAX_END_HOUR } from '$core/timeUtils';
import type { HourRange } from '$core/timetableTypes';

export type TrackTimeKey = 'startHour' | 'endHour';

/** One write of the track's window. */
export interface TrackTimeEdit {
  key: TrackTimeKey;
  value: number;
}

/** The integer a field's text starts with: "12.5" → 12, "1e3" → 1, "" → NaN. */
export function leadingInteger(text: string): number {
  return Number.parseInt(text, 10);
}

/**
 * A typed start hour moves the window and keeps its length: with 12 to 24, "9" writes start 9
 * and end 21. Nothing for a text without an integer, a start below 0 or an end past the last
 * hour a window may reach.
 */
export function startHourEdits(text: string, window: HourRange): TrackTimeEdit[] {
  const start = leadingInteger(text);
  const end = start + (window.endHour - window.startHour);
  if (!(start >= 0) || !(end <= MAX_END_HOUR)) return [];
  return [
    { key: 'startHour', value: start },
    { key: 'endHour', value: end },
  ];
}

/**
 * A typed length moves only the end: with 9 to 21, "6" writes end 15. Nothing for a text without
 * an integer, a length below 1 or an end past the last hour a window may reach.
 */
export function durationEdits(text: string, window: HourRange): TrackTimeEdit[] {
  const length = leadingInteger(text);
  const end = window.startHour + length;
  if (!(length >= 1) || !(end <= MAX_END_HOUR)) return [];
  return [{ key: 'endHour', value: end }];
}
