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
import type { Block, TimetableConfig } from './timetableTypes';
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
