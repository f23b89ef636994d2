// The hours of a document built from blocks that arrive without any: a CSV file holds clock
// times only, so the document it becomes must be given a window in which all of them lie.

import type { Block, HourRange } from './timetableTypes';

/**
 * The given hours widened to whole hours that hold every block, never before midnight:
 * blocks at 09:30–10:00 and 23:00–25:30 with 12 to 24 → 9 to 26; blocks inside 12 to 24 keep it.
 */
export function hoursHolding(blocks: readonly Block[], hours: HourRange): HourRange {
  let first = hours.startHour * 60;
  let last = hours.endHour * 60;
  for (const block of blocks) {
    first = Math.min(first, block.startMinutes, block.endMinutes);
    last = Math.max(last, block.startMinutes, block.endMinutes);
  }
  // Minutes before midnight come only from a file's negative times; a board hour before 0
  // would show as no clock time, so such a block lies above the board instead.
  return { startHour: Math.max(0, Math.floor(first / 60)), endHour: Math.ceil(last / 60) };
}
