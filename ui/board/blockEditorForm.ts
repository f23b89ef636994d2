// The block editor's form as plain values: how it is filled from a block or a proposed new block,
// and how a filled-in form is checked against the board window and turned into block fields.

import { DEFAULT_BLOCK_DURATION } from '$core/timetableStore.svelte';
import { formatTime, parseTime, STATUS_COLORS } from '$core/timeUtils';
import type { Block, BlockFields, BlockStatus, HourRange, Track } from '$core/timetableTypes';
import type { SelectOption } from '$kit/Select.svelte';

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

/** Whole minutes of a time field, or null while it holds no complete time: `"09:05" → 545`, `"" → null`. */
function readTime(text: string): number | null {
  const minutes = parseTime(text);
  return Number.isInteger(minutes) ? minutes : null;
}

/**
 * The day a typed clock time lies on, in a window that reaches midnight or later: of the typed
 * minutes and the same a day later, the one inside the window; when both are (a window longer
 * than a day), the one nearer the minutes the field was filled with; when neither is, a time
 * before the window's start is taken as the next morning. In 12 to 26, 60 → 1500; in 5 to 30,
 * 300 filled from 1740 → 1740.
 */
function placeInWindow(typed: number, filled: number, first: number, last: number): number {
  const nextDay = typed + DAY_MINUTES;
  const typedFits = first <= typed && typed <= last;
  const nextDayFits = first <= nextDay && nextDay <= last;
  if (typedFits && nextDayFits) {
    return Math.abs(nextDay - filled) < Math.abs(typed - filled) ? nextDay : typed;
  }
  if (typedFits) return typed;
  if (nextDayFits) return nextDay;
  return typed < first ? nextDay : typed;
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
 * board window. Times typed before a wrapping window's start are taken as the next morning.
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

  let startMinutes = readTime(form.start);
  if (startMinutes === null) return { error: 'Please enter a complete start time' };
  let endMinutes = readTime(form.end);
  if (endMinutes === null) return { error: 'Please enter a complete end time' };

  const first = boardWindow.startHour * 60;
  const last = boardWindow.endHour * 60;
  if (boardWindow.endHour >= 24) {
    startMinutes = placeInWindow(startMinutes, filled.startMinutes, first, last);
    endMinutes = placeInWindow(endMinutes, filled.endMinutes, first, last);
    if (endMinutes <= startMinutes) endMinutes += DAY_MINUTES;
  }

  if (endMinutes <= startMinutes) return { error: 'End time must be after start time' };
  if (startMinutes < first || endMinutes > last) {
    return { error: `Time must be between ${formatTime(first)} and ${formatTime(last)}` };
  }

  const meta = form.meta.trim();
  // A status read from a file is handed back as it stands, even one the editor does not offer.
  const status = form.status as BlockStatus;
  const fields: BlockFields = { trackId, title, startMinutes, endMinutes, status };
  if (meta !== '') fields.meta = meta;
  return { fields };
}
