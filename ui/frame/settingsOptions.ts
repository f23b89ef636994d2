// The settings page's choices and how its two hour fields turn typed text into a time range.

import type { SelectOption } from '$kit/Select.svelte';
import { MAX_END_HOUR } from '$core/timeUtils';
import type { HourRange } from '$core/timetableTypes';

/** The snapping steps offered under "Time Resolution", in minutes. */
export const RESOLUTION_OPTIONS: readonly SelectOption[] = [
  { value: '5', label: '5 minutes' },
  { value: '10', label: '10 minutes' },
  { value: '15', label: '15 minutes' },
  { value: '30', label: '30 minutes' },
  { value: '60', label: '60 minutes' },
];

/** The lengths of a new block offered under "Default Block Duration", in minutes. */
export const BLOCK_DURATION_OPTIONS: readonly SelectOption[] = [
  { value: '15', label: '15 minutes' },
  { value: '30', label: '30 minutes' },
  { value: '60', label: '1 hour' },
  { value: '120', label: '2 hours' },
];

/** The leading integer of a field's text: `"12.5"` → 12, `"-1"` → -1, `""` and `"x"` → null. */
export function leadingInteger(text: string): number | null {
  const match = /^\s*[+-]?\d+/.exec(text);
  // Adding 0 turns "-0" into 0.
  return match ? Number(match[0]) + 0 : null;
}

// Every hour of the window costs a marker and a grid line in each track, so a window that would
// end past the latest hour is refused like any other value out of range.
function withinReach(range: HourRange): HourRange | null {
  return range.endHour <= MAX_END_HOUR ? range : null;
}

/**
 * The range moved to a typed start hour, keeping its length, or null when the text is not
 * taken: from 12 to 24, `"8"` → 8 to 20, `"50"` → 50 to 62, `"-1"`, `""` and `"160"` → null.
 */
export function rangeFromStart(range: HourRange, text: string): HourRange | null {
  const start = leadingInteger(text);
  if (start === null || start < 0) return null;
  return withinReach({ startHour: start, endHour: start + (range.endHour - range.startHour) });
}

/**
 * The range with a typed length in hours, or null when the text is not taken: from 8 to 20,
 * `"6"` → 8 to 14, `"2.9"` → 8 to 10, `"0"`, `""` and `"161"` → null.
 */
export function rangeFromDuration(range: HourRange, text: string): HourRange | null {
  const hours = leadingInteger(text);
  if (hours === null || hours < 1) return null;
  return withinReach({ startHour: range.startHour, endHour: range.startHour + hours });
}

/** A choice's minutes, or null when its value reads as no number: `"15"` → 15. */
export function minutesOfChoice(value: string): number | null {
  const minutes = Number(value);
  return value.trim() !== '' && Number.isFinite(minutes) ? minutes : null;
}
