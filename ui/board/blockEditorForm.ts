// The block editor's form as plain values: how it is filled from a block or a proposed new block,
// and how a filled-in form is checked against the board window and turned into block fields.

import { DEFAULT_BLOCK_DURATION } from '$core/timetableStore.svelte';
import { formatTime, STATUS_COLORS } from '$core/timeUtils';
import type { Block, BlockFields, BlockStatus, HourRange, Track } from '$core/timetableTypes';
import type { SelectOption } from '$kit/Select.svelte';
import { readTypedTime } from '$kit/typedTime';

const DAY_MINUTES = 1440;

/** The statuses a user can choose; the derived "conflict" is not one of them. */
export const STATUS_OPTIONS: readonly SelectOption[] = Object.freeze([
  { value: 'planned', label: 'Planned' },
  { value: 'warning', label: 'Warning' },
  { value: 'confirmed', label: 'Confirmed' },
]);

/** Colour of the status square: `statusColor("warning") → "#ff9500"`, `statusColor("late") → undefined`. */
export function statusColor(status: string): string | undefined {
  return (STATUS_COLORS as Readonly<Record<string, string | undefined>>)[status];
}

/** The form's texts, as the inputs hold them. */
export interface BlockForm {
  title: string;
  meta: string;
  start: string;
  end: string;
  status: string;
}

/** A freshly filled form with the minutes its two times were written from. */
export interface FilledForm {
  form: BlockForm;
  startMinutes: number;
  endMinutes: number;
}

/** What the form is filled from: the block under edit, else the proposed new block. */
export interface FormSource {
  block: Block | null;
  defaultStartMinutes: number | null;
  defaultDuration: number | null;
}

/**
 * The form for a block, a proposed new block, or, without either, an hour from the board's first
 * hour: a new block at 780 for 60 minutes fills "13:00" to "14:00". Nothing is snapped or clamped.
 */
export function fillBlockForm(source: FormSource, boardWindow: HourRange): FilledForm {
  const { block } = source;
  if (block) {
    return {
      form: {
        title: block.title,
        meta: block.meta ?? '',
        start: formatTime(block.startMinutes),
        end: formatTime(block.endMinutes),
        status: block.status ?? 'planned',
      },
      startMinutes: block.startMinutes,
      endMinutes: block.endMinutes,
    };
  }
  const startMinutes = source.defaultStartMinutes ?? boardWindow.startHour * 60;
  const length =
    source.defaultStartMinutes === null ? 60 : (source.defaultDuration ?? DEFAULT_BLOCK_DURATION);
  const endMinutes = startMinutes + length;
  return {
    form: {
      title: '',
      meta: '',
      start: formatTime(startMinutes),
      end: formatTime(endMinutes),
      status: 'planned',
    },
    startMinutes,
    endMinutes,
  };
}

/** Whether the form holds anything other than what it was filled with. */
export function formDiffers(form: BlockForm, filled: BlockForm): boolean {
  return (
    form.title !== filled.title ||
    form.meta !== filled.meta ||
    form.start !== filled.start ||
    form.end !== filled.end ||
    form.status !== filled.status
  );
}

/** Where a save goes: the block under edit, else a new block in the default track. */
export interface SaveTarget {
  block: Block | null;
  defaultTrackId: string | null;
  tracks: readonly Track[];
}

export type SaveResult = { fields: BlockFields } | { error: string };

export const BLOCK_GONE = 'This block no longer exists';
export const TRACK_GONE = 'The track of this block no longer exists';

/** Which of a block's two times a field holds. */
type TimeEdge = 'start' | 'end';

/**
 * The day a typed clock time lies on, in a window that reaches midnight or later: of the typed
 * minutes and the same a day later, the one inside the window; when both are (a window longer
 * than a day), the one nearer the minutes the field was filled with; when neither is, a time
 * before the window's start is taken as the next morning. A start at the window's end would
 * leave the block no room, so for a start the window's end is open: in 0 to 24 a start typed
 * as 00:00 is 0, never 1440. In 12 to 26, 60 → 1500; in 5 to 30, 300 filled from 1740 → 1740.
 */
function placeInWindow(
  typed: number,
  filled: number,
  edge: TimeEdge,
  first: number,
  last: number,
): number {
  const fits = (minutes: number) =>
    first <= minutes && (edge === 'start' ? minutes < last : minutes <= last);
  const nextDay = typed + DAY_MINUTES;
  const typedFits = fits(typed);
  const nextDayFits = fits(nextDay);
  if (typedFits && nextDayFits) {
    return Math.abs(nextDay - filled) < Math.abs(typed - filled) ? nextDay : typed;
  }
  if (typedFits) return typed;
  if (nextDayFits) return nextDay;
  return typed < first ? nextDay : typed;
}

/** Whether a time field still holds the time it was filled with, however it is written now. */
function sameTime(typed: string, filled: string): boolean {
  if (typed === filled) return true;
  const minutes = readTypedTime(typed);
  return minutes !== null && minutes === readTypedTime(filled);
}

/** The typed times placed in the board window, or the message of the first check they fail. */
function placedTimes(
  form: BlockForm,
  filled: FilledForm,
  boardWindow: HourRange,
): { startMinutes: number; endMinutes: number } | { error: string } {
  let startMinutes = readTypedTime(form.start);
  if (startMinutes === null) return { error: 'Please enter a complete start time' };
  let endMinutes = readTypedTime(form.end);
  if (endMinutes === null) return { error: 'Please enter a complete end time' };

  const first = boardWindow.startHour * 60;
  const last = boardWindow.endHour * 60;
  if (boardWindow.endHour >= 24) {
    startMinutes = placeInWindow(startMinutes, filled.startMinutes, 'start', first, last);
    endMinutes = placeInWindow(endMinutes, filled.endMinutes, 'end', first, last);
    if (endMinutes <= startMinutes) endMinutes += DAY_MINUTES;
  }

  if (endMinutes <= startMinutes) return { error: 'End time must be after start time' };
  if (startMinutes < first || endMinutes > last) {
    return { error: `Time must be between ${formatTime(first)} and ${formatTime(last)}` };
  }
  return { startMinutes, endMinutes };
}

function trackOf(target: SaveTarget): string | { error: string } {
  const trackId = target.block ? target.block.trackId : target.defaultTrackId;
  // The editor stays open across a CSV import, which replaces every block and track: the block
  // or track it was opened for may be gone, and nothing must then be written or reported saved.
  if (trackId === null) return { error: BLOCK_GONE };
  if (!target.tracks.some((track) => track.id === trackId)) return { error: TRACK_GONE };
  return trackId;
}

/**
 * Checks a form and builds the fields to save, or answers the message of the first failed check:
 * where the block goes, the title, both times complete, the end after the start, both inside the
 * board window. Times typed before a wrapping window's start are taken as the next morning; the
 * times of a block under edit that were left as they were are kept without a check.
 */
export function saveBlockForm(
  form: BlockForm,
  filled: FilledForm,
  target: SaveTarget,
  boardWindow: HourRange,
): SaveResult {
  const trackId = trackOf(target);
  if (typeof trackId !== 'string') return trackId;

  const title = form.title.trim();
  if (title === '') return { error: 'Please enter a title' };

  // A block whose times are left as they were keeps them, wherever it lies: a block outside
  // the board window (a file edited by hand, or a CSV import that lost the window) must stay
  // editable, and its times must not move a day on because the window says so.
  const kept =
    target.block !== null &&
    sameTime(form.start, filled.form.start) &&
    sameTime(form.end, filled.form.end);
  const times = kept ? filled : placedTimes(form, filled, boardWindow);
  if ('error' in times) return times;
  const { startMinutes, endMinutes } = times;

  const meta = form.meta.trim();
  // A status read from a file is handed back as it stands, even one the editor does not offer.
  const status = form.status as BlockStatus;
  const fields: BlockFields = { trackId, title, startMinutes, endMinutes, status };
  if (meta !== '') fields.meta = meta;
  return { fields };
}
