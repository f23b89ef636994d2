/**
 * What an opened document needs before the store takes it. A hand-written file can hold values
 * the program never writes and the board cannot draw, or repeat an id; each is mended here, in
 * new records, so that the document opens and the next save writes the mended values:
 * - a zoom outside the zoom range is held at its nearer end (one that is not finite takes the
 *   default), and a step that is not a finite positive number takes the default;
 * - a repeated block or track id is replaced by a fresh one, so that an edit reaches one record;
 * - every day that a block names gets a tab, and the selected day is one of the tabs.
 */
import { DEFAULT_CONFIG } from './timetableStore.svelte';
import type { Block, DocumentState, TimetableConfig, Track } from './timetableTypes';
import { clampZoom } from './zoomRange';

const FIRST_DAY = 'Day 1';

/**
 * The configuration with a zoom and a step the board can draw: `pixelsPerHour` 0 → 40, 1e6 →
 * 200, Infinity → 80 (the default); `timeResolution` 0, -15 or Infinity → 15 (the default).
 * The same record when both are fine.
 */
export function heldConfig(config: TimetableConfig): TimetableConfig {
  const { pixelsPerHour, timeResolution } = config;
  const zoom = Number.isFinite(pixelsPerHour)
    ? clampZoom(pixelsPerHour)
    : DEFAULT_CONFIG.pixelsPerHour;
  const step =
    Number.isFinite(timeResolution) && timeResolution > 0
      ? timeResolution
      : DEFAULT_CONFIG.timeResolution;
  if (zoom === pixelsPerHour && step === timeResolution) return config;
  return { ...config, pixelsPerHour: zoom, timeResolution: step };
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

/**
 * What the mending changed, one line each for the diagnostic console:
 * `config.pixelsPerHour 0 becomes 40`, `blocks[2].id "b" repeats an earlier id; it is now …`,
 * `days lacks "Sat", which blocks name; it gets a tab`, `currentDay "Mon" names no day; "Fri" is
 * selected`. Tabs made from the blocks of a file without days, and the first day selected when
 * the file selects none, are the ordinary way of opening such files and are not noted.
 */
export function mendNotes(read: ReadDocument, opened: DocumentState): string[] {
  const notes: string[] = [];
  for (const key of ['pixelsPerHour', 'timeResolution'] as const) {
    if (read.config[key] !== opened.config[key]) {
      notes.push(`config.${key} ${String(read.config[key])} becomes ${opened.config[key]}`);
    }
  }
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
