/**
 * What an opened document needs before the store takes it. A hand-written file can hold values
 * the program never writes and the board cannot draw, or repeat an id; each is mended here, in
 * new records, so that the document opens and the next save writes the mended values:
 * - a zoom or a step that is not a finite positive number takes the default; a zoom outside the
 *   range of the zoom controls is kept, and the controls step on from it;
 * - an hour of the document, of a track or of a track's day that is not finite reads as not set,
 *   as null does: the document's own hours take their defaults, a track's are written as null;
 * - a repeated block or track id is replaced by a fresh one, so that an edit reaches one record;
 * - every day that a block names gets a tab, and the selected day is one of the tabs.
 */
import { DEFAULT_CONFIG } from './timetableStore.svelte';
import type { Block, DayConfig, DocumentState, TimetableConfig, Track } from './timetableTypes';

const FIRST_DAY = 'Day 1';

const HOUR_KEYS = ['startHour', 'endHour'] as const;

/**
 * An hour the board can count to: 9.5 and 1e6 stay (the board draws no further than its own
 * bounds), Infinity → null. Counting the hours of a window up to an infinite one never ends, and
 * a save would write it as null anyway.
 */
function heldHour(hour: number): number | null {
  return Number.isFinite(hour) ? hour : null;
}

/** A finite positive number as it is (0.5, 300), anything else as null (0, -80, Infinity). */
function heldPositive(value: number): number | null {
  return Number.isFinite(value) && value > 0 ? value : null;
}

/**
 * The configuration with hours, a zoom and a step the board can draw: `endHour` Infinity → 24
 * (the default), 1e6 stays; `pixelsPerHour` 0, -80 or Infinity → 80 (the default), 300 stays;
 * `timeResolution` 0, -15 or Infinity → 15 (the default). The same record when all are fine.
 */
export function heldConfig(config: TimetableConfig): TimetableConfig {
  const { startHour, endHour, pixelsPerHour, timeResolution } = config;
  const start = heldHour(startHour) ?? DEFAULT_CONFIG.startHour;
  const end = heldHour(endHour) ?? DEFAULT_CONFIG.endHour;
  const zoom = heldPositive(pixelsPerHour) ?? DEFAULT_CONFIG.pixelsPerHour;
  const step = heldPositive(timeResolution) ?? DEFAULT_CONFIG.timeResolution;
  if (start === startHour && end === endHour && zoom === pixelsPerHour && step === timeResolution) {
    return config;
  }
  return { ...config, startHour: start, endHour: end, pixelsPerHour: zoom, timeResolution: step };
}

/** The record with its set hours held (see `heldHour`), each key in its place; the same record when all are fine. */
function withHeldHours<Hours extends DayConfig>(hours: Hours): Hours {
  let held: Hours | null = null;
  for (const key of HOUR_KEYS) {
    const hour = hours[key];
    if (typeof hour !== 'number') continue;
    const kept = heldHour(hour);
    if (kept !== hour) held = { ...(held ?? hours), [key]: kept };
  }
  return held ?? hours;
}

function heldTrack(track: Track): Track {
  const own = withHeldHours(track);
  const days = track.dayConfigs;
  if (typeof days !== 'object' || days === null) return own;
  let changed = false;
  const entries = Object.entries(days).map(([day, entry]) => {
    const held = entry === null ? entry : withHeldHours(entry);
    changed ||= held !== entry;
    return [day, held] as const;
  });
  // Built from entries, so that a day named "__proto__" stays a day and keeps its place.
  return changed ? { ...own, dayConfigs: Object.fromEntries(entries) } : own;
}

/**
 * The tracks with their own hours and their days' hours held as the document's are: a track's
 * `endHour` or its Friday `startHour` Infinity → null, which reads as not set.
 * The same list, and the same records, when every hour is fine.
 */
export function withHeldHourTracks(tracks: readonly Track[]): readonly Track[] {
  let mended: Track[] | null = null;
  for (let i = 0; i < tracks.length; i++) {
    const track = tracks[i] as Track;
    const held = heldTrack(track);
    if (held === track) continue;
    mended ??= tracks.slice();
    mended[i] = held;
  }
  return mended ?? tracks;
}

/**
 * The records with every id that an earlier record holds replaced by a fresh one, so the first
 * record with an id keeps it; the same list when no id repeats. For tracks in display order
 * this means the first track with an id keeps the blocks that name it and a later one starts
 * empty: a block cannot say which of the two it meant, and so none is lost or shown twice.
 */
export function withDistinctIds<Item extends { id: string }>(
  items: readonly Item[],
): readonly Item[] {
  const seen = new Set<string>();
  let mended: Item[] | null = null;
  for (let i = 0; i < items.length; i++) {
    const item = items[i] as Item;
    if (!seen.has(item.id)) {
      seen.add(item.id);
      continue;
    }
    mended ??= items.slice();
    let id = crypto.randomUUID();
    while (seen.has(id)) id = crypto.randomUUID();
    seen.add(id);
    mended[i] = { ...item, id };
  }
  return mended ?? items;
}

/**
 * The day tabs: the listed days, then every day that a block names and the list lacks, in the
 * order the blocks first name it; "Day 1" alone when both are empty.
 * `dayTabs(['Fri'], blocks on Sat, Fri, Sun)` → Fri, Sat, Sun.
 */
export function dayTabs(days: readonly string[], blocks: readonly Block[]): readonly string[] {
  const listed = new Set(days);
  const named: string[] = [];
  for (let i = 0; i < blocks.length; i++) {
    const day = (blocks[i] as Block).day;
    if (listed.has(day)) continue;
    listed.add(day);
    named.push(day);
  }
  if (named.length === 0) return days.length > 0 ? days : [FIRST_DAY];
  return days.length > 0 ? [...days, ...named] : named;
}

/** The file's selected day when it is one of the tabs, else the first tab. */
export function selectedDay(tabs: readonly string[], currentDay: unknown): string {
  return typeof currentDay === 'string' && tabs.includes(currentDay)
    ? currentDay
    : (tabs[0] ?? FIRST_DAY);
}

/** A document as read, before the mending above, in the same order as the mended one. */
export interface ReadDocument {
  config: TimetableConfig;
  tracks: readonly Track[];
  blocks: readonly Block[];
  days: readonly string[];
  currentDay: unknown;
}

function addIdNotes(
  notes: string[],
  part: string,
  read: readonly { id: string }[],
  opened: readonly { id: string }[],
): void {
  // The mending hands back the very list when no id repeats.
  if (read === opened) return;
  for (let i = 0; i < read.length; i++) {
    const was = (read[i] as { id: string }).id;
    const now = (opened[i] as { id: string }).id;
    if (was !== now)
      notes.push(`${part}[${i}].id ${JSON.stringify(was)} repeats an earlier id; it is now ${now}`);
  }
}

function addWindowNotes(
  notes: string[],
  part: string,
  read: DayConfig | null,
  opened: DayConfig | null,
): void {
  if (read === opened || read === null || opened === null) return;
  for (const key of HOUR_KEYS) {
    if (read[key] !== opened[key])
      notes.push(`${part}.${key} ${String(read[key])} becomes ${String(opened[key])}`);
  }
}

function addTrackHourNotes(
  notes: string[],
  read: readonly Track[],
  opened: readonly Track[],
): void {
  // The mending hands back the very list, and the very tracks, when every hour is fine.
  if (read === opened) return;
  for (let i = 0; i < read.length; i++) {
    const was = read[i] as Track;
    const now = opened[i] as Track;
    if (was === now) continue;
    addWindowNotes(notes, `tracks[${i}]`, was, now);
    const days = was.dayConfigs;
    if (typeof days !== 'object' || days === null || days === now.dayConfigs) continue;
    for (const [day, entry] of Object.entries(days)) {
      const at = `tracks[${i}].dayConfigs[${JSON.stringify(day)}]`;
      addWindowNotes(notes, at, entry, now.dayConfigs?.[day] ?? null);
    }
  }
}

/**
 * What the mending changed, one line each for the diagnostic console:
 * `config.pixelsPerHour 0 becomes 80`, `tracks[0].endHour Infinity becomes null`,
 * `blocks[2].id "b" repeats an earlier id; it is now …`,
 * `days lacks "Sat", which blocks name; it gets a tab`, `currentDay "Mon" names no day; "Fri" is
 * selected`. Tabs made from the blocks of a file without days, and the first day selected when
 * the file selects none, are the ordinary way of opening such files and are not noted.
 */
export function mendNotes(read: ReadDocument, opened: DocumentState): string[] {
  const notes: string[] = [];
  for (const key of [...HOUR_KEYS, 'pixelsPerHour', 'timeResolution'] as const) {
    if (read.config[key] !== opened.config[key]) {
      notes.push(`config.${key} ${String(read.config[key])} becomes ${opened.config[key]}`);
    }
  }
  addTrackHourNotes(notes, read.tracks, opened.tracks);
  addIdNotes(notes, 'tracks', read.tracks, opened.tracks);
  addIdNotes(notes, 'blocks', read.blocks, opened.blocks);
  if (read.days.length > 0) {
    const listed = new Set(read.days);
    for (const day of opened.days) {
      if (!listed.has(day))
        notes.push(`days lacks ${JSON.stringify(day)}, which blocks name; it gets a tab`);
    }
  }
  if (
    typeof read.currentDay === 'string' &&
    read.currentDay !== '' &&
    read.currentDay !== opened.currentDay
  ) {
    notes.push(
      `currentDay ${JSON.stringify(read.currentDay)} names no day; ${JSON.stringify(opened.currentDay)} is selected`,
    );
  }
  return notes;
}
