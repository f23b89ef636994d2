// Time arithmetic and board geometry: minutes, clock texts, pixels and the board's windows.
// Every function is pure: it reads its arguments, never changes them and keeps no state.

import type {
  DisplayStatus,
  HourMarker,
  HourRange,
  TimetableConfig,
  Track,
} from './timetableTypes';

/**
 * Stripe and border colour per status: `STATUS_COLORS.warning → "#ff9500"`. The table has no
 * prototype, so a stored status that is not in it (even "constructor") finds no colour.
 */
export const STATUS_COLORS: Readonly<Record<DisplayStatus, string>> = Object.freeze(
  Object.assign(Object.create(null) as Record<DisplayStatus, string>, {
    planned: 'var(--kw-color-yellow, #ffcc00)',
    warning: '#ff9500',
    confirmed: '#00cc66',
    conflict: '#ff4444',
  }),
);

function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}

function clockText(hours: number, minutes: number): string {
  return `${twoDigits(hours)}:${twoDigits(Math.abs(minutes % 60))}`;
}

/** Clock text of a minute count, the hour taken modulo 24: `formatTime(1530) → "01:30"`, `formatTime(-90) → "-2:30"`. */
export function formatTime(minutes: number): string {
  return clockText(Math.floor(minutes / 60) % 24, minutes);
}

/**
 * Clock text whose hours count on past midnight, so that a time on the next day reads back as
 * itself: `formatTimePastMidnight(1530) → "25:30"`, `formatTimePastMidnight(540) → "09:00"`.
 */
export function formatTimePastMidnight(minutes: number): string {
  return clockText(Math.floor(minutes / 60), minutes);
}

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)$/;

function readClockPiece(piece: string): number {
  const text = piece.trim();
  if (text === '') return 0;
  return DECIMAL.test(text) ? Number(text) : NaN;
}

/** Minutes of a clock text: `parseTime("09:05") → 545`, `parseTime("9:") → 540`, `parseTime("9") → NaN`. */
export function parseTime(text: string): number {
  const pieces = text.split(':');
  if (pieces.length < 2) return NaN;
  return readClockPiece(pieces[0] ?? '') * 60 + readClockPiece(pieces[1] ?? '');
}

/** Vertical position of a minute on the axis: `minutesToPixels(750, {startHour: 12, pixelsPerHour: 80}) → 40`. */
export function minutesToPixels(minutes: number, config: TimetableConfig): number {
  return ((minutes - 60 * config.startHour) / 60) * config.pixelsPerHour;
}

/** Height of a stretch: `durationToPixels(600, 660, {pixelsPerHour: 80}) → 80`; negative when end is before start. */
export function durationToPixels(start: number, end: number, config: TimetableConfig): number {
  return ((end - start) / 60) * config.pixelsPerHour;
}

/** Height of the whole axis: `getTimetableHeight({startHour: 12, endHour: 24, pixelsPerHour: 80}) → 960`. */
export function getTimetableHeight(config: TimetableConfig): number {
  return (config.endHour - config.startHour) * config.pixelsPerHour;
}

/** Nearest multiple of the step, exact halves upwards: `snapToResolution(7.5, 15) → 15`, `(-7.5, 15) → 0`. */
export function snapToResolution(value: number, step: number): number {
  // Adding 0 turns the -0 that Math.round gives for small negative values into 0.
  return Math.round(value / step) * step + 0;
}

/** The snapped minute under a pointer: 100 px below the top at 12:00 and 80 px per hour → 795. Not clamped. */
export function pixelsToMinutes(
  pointerY: number,
  area: { readonly top: number },
  config: TimetableConfig,
): number {
  const offset = pointerY - area.top;
  const minute = 60 * config.startHour + (offset / config.pixelsPerHour) * 60;
  return snapToResolution(minute, config.timeResolution);
}

/** Minutes held within the window, both ends included: with 12 to 24, `clampToDay(700) → 720`, `clampToDay(1500) → 1440`. */
export function clampToDay(minutes: number, config: TimetableConfig): number {
  return Math.max(60 * config.startHour, Math.min(60 * config.endHour, minutes));
}

/**
 * The latest hour a window may end at: one week after midnight of its day. Every hour of a window
 * costs a marker, a grid line and a label in each track, so typed hours past it are refused and
 * windows read from a document are drawn no further.
 */
export const MAX_END_HOUR = 168;

/**
 * One mark per hour, both ends included: 22 to 26 gives 22:00, 23:00, 00:00, 01:00, 02:00. A
 * bound that is not finite gives none, since counting up to it would never end.
 */
export function getHourMarkers(config: TimetableConfig): HourMarker[] {
  const markers: HourMarker[] = [];
  if (!Number.isFinite(config.startHour) || !Number.isFinite(config.endHour)) return markers;
  for (let hour = config.startHour; hour <= config.endHour; hour++) {
    markers.push({ label: formatTime(60 * hour), minutes: 60 * hour });
    // From 2^53 on, adding one no longer moves the hour on.
    if (hour + 1 === hour) break;
  }
  return markers;
}

function isPresent(value: number | null | undefined): value is number {
  return value !== undefined && value !== null;
}

/** The track's window entry for a day, read as an own key so that day names like "constructor" find nothing. */
function dayEntry(track: Track, day: string) {
  const configs = track.dayConfigs;
  if (typeof configs !== 'object' || configs === null || !Object.hasOwn(configs, day)) {
    return undefined;
  }
  return configs[day] ?? undefined;
}

/**
 * The board window of a day: from the earliest start to the latest end of the tracks' windows,
 * each hour from the track's entry for the day, else its own hours, else the document's; never
 * starting after 24 or ending before 0. No tracks: the document's hours.
 */
export function globalTimeRange(
  config: TimetableConfig,
  tracks: readonly Track[],
  day: string,
): HourRange {
  if (tracks.length === 0) return { startHour: config.startHour, endHour: config.endHour };
  let startHour = 24;
  let endHour = 0;
  for (const track of tracks) {
    const entry = dayEntry(track, day);
    const trackStart = isPresent(entry?.startHour)
      ? entry.startHour
      : isPresent(track.startHour)
        ? track.startHour
        : config.startHour;
    const trackEnd = isPresent(entry?.endHour)
      ? entry.endHour
      : isPresent(track.endHour)
        ? track.endHour
        : config.endHour;
    startHour = Math.min(startHour, trackStart);
    endHour = Math.max(endHour, trackEnd);
  }
  return { startHour, endHour };
}

/** The document's configuration with the board window's hours: every position on the board is measured from it. */
export function boardConfig(config: TimetableConfig, range: HourRange): TimetableConfig {
  return { ...config, startHour: range.startHour, endHour: range.endHour };
}

/**
 * One track's configuration: `board` with the track's window on the day, each hour from its entry
 * for the day (only for a non-empty day), else its own hours, else the board's.
 */
export function trackConfig(track: Track, board: TimetableConfig, day: string): TimetableConfig {
  const entry = day === '' ? undefined : dayEntry(track, day);
  const startHour = isPresent(entry?.startHour)
    ? entry.startHour
    : isPresent(track.startHour)
      ? track.startHour
      : board.startHour;
  const endHour = isPresent(entry?.endHour)
    ? entry.endHour
    : isPresent(track.endHour)
      ? track.endHour
      : board.endHour;
  return { ...board, startHour, endHour };
}
