// The open timetable: document state, block editor state and unsaved-changes detection.
//
// Every list and record held here is immutable: an operation builds a new list or record with
// its change and replaces the old one, carrying unchanged records over as the same objects. The
// state is kept in `$state.raw`, so records are neither proxied nor copied and their identity
// can be trusted by the unsaved-changes check below. Records keep every field they hold, in
// their order, including fields this program does not know (they come from loaded documents).

import {
  byDayAndTrack,
  entryOf,
  forEachEntry,
  groupByDayAndTrack,
  groupById,
  mapEntries,
  setEntry,
  type ByDayAndTrack,
} from './dayTrackIndex';
import { globalTimeRange } from './timeUtils';
import type {
  Block,
  BlockFields,
  BlockPatch,
  DayConfig,
  DocumentState,
  HourRange,
  TimetableConfig,
  Track,
} from './timetableTypes';

export const DEFAULT_CONFIG: Readonly<TimetableConfig> = Object.freeze({
  startHour: 12,
  endHour: 24,
  timeResolution: 15,
  pixelsPerHour: 80,
});

/** Length in minutes of a new block when none is handed over. */
export const DEFAULT_BLOCK_DURATION = 60;

const PATCH_FIELDS: ReadonlySet<string> = new Set([
  'trackId',
  'title',
  'startMinutes',
  'endMinutes',
  'status',
  'meta',
]);

const FIRST_DAY = 'Day 1';
const FIRST_TRACK = 'Track 1';

// ---------------------------------------------------------------------------------------------
// The blocks, indexed by day and track.
//
// A resize updates one block at every pointer step, and the board draws each track from its own
// list. So the blocks are held as one list per day and track, each in store order and each in a
// signal of its own: an operation replaces the lists of the tracks it touches and nothing else,
// and a view that reads one track's list runs again only when that list is replaced. The order of
// all blocks (the file's order) is kept as a number per block, which an update carries over to
// the block that replaces it; the list of all blocks is put together from the lists when asked.

class TrackDayList {
  blocks = $state.raw<readonly Block[]>(NO_BLOCKS);
}

/** What a track without blocks on a day holds. */
const NO_BLOCKS: readonly Block[] = Object.freeze([]);

/** The lists by day, then by track id. Changed in place, never handed out. */
let lists = byDayAndTrack<TrackDayList>();
/** Every block with an id, in store order; almost always one. */
let blocksById = groupById([]);
/** Each block's place in the order of all blocks. */
let placeOf = new WeakMap<Block, number>();
let nextPlace = 0;
let blockCount = 0;
// Changes when a day's or a track's list is made or dropped, so that a view reading a list that
// did not exist yet learns of it; and with every change of any block, for the readers of all.
let listsMade = $state.raw(0);
let blocksChanged = $state.raw(0);
let allBlocks: readonly Block[] | null = null;

function placeIn(list: readonly Block[], block: Block): number {
  const place = placeOf.get(block) as number;
  let low = 0;
  let high = list.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if ((placeOf.get(list[middle] as Block) as number) < place) low = middle + 1;
    else high = middle;
  }
  return low;
}

function listOf(day: string, trackId: string): TrackDayList | undefined {
  return entryOf(lists, day, trackId);
}

function makeList(day: string, trackId: string): TrackDayList {
  let list = listOf(day, trackId);
  if (!list) {
    list = new TrackDayList();
    setEntry(lists, day, trackId, list);
    listsMade++;
  }
  return list;
}

function replaceAt<T>(list: readonly T[], index: number, item: T): readonly T[] {
  const next = list.slice();
  next[index] = item;
  return next;
}

function blocksChange(): void {
  allBlocks = null;
  blocksChanged++;
}

/** Puts the block into its day's and track's list, at its place in store order. */
function insertBlock(block: Block): void {
  const list = makeList(block.day, block.trackId);
  const at = placeIn(list.blocks, block);
  list.blocks = [...list.blocks.slice(0, at), block, ...list.blocks.slice(at)];
  touch(block.day, block.trackId);
}

function removeFromList(block: Block): void {
  const list = listOf(block.day, block.trackId);
  if (!list) return;
  list.blocks = list.blocks.filter((b) => b !== block);
  touch(block.day, block.trackId);
}

function indexBlocks(blocks: readonly Block[]): void {
  placeOf = new WeakMap();
  blocks.forEach((block, place) => placeOf.set(block, place));
  lists = mapEntries(groupByDayAndTrack(blocks), (list) => {
    const cell = new TrackDayList();
    cell.blocks = list;
    return cell;
  });
  blocksById = groupById(blocks);
  nextPlace = blocks.length;
  blockCount = blocks.length;
  listsMade++;
  blocksChange();
  // The list handed in is in store order already.
  allBlocks = blocks;
}

let config = $state.raw<TimetableConfig>({ ...DEFAULT_CONFIG });
let tracks = $state.raw<readonly Track[]>([]);
let days = $state.raw<readonly string[]>([FIRST_DAY]);
let currentDay = $state.raw(FIRST_DAY);

let editingBlockId = $state.raw<string | null>(null);
let newBlockTrackId = $state.raw<string | null>(null);
let newBlockStartMinutes = $state.raw<number | null>(null);
let newBlockDuration = $state.raw<number | null>(null);

let defaultBlockDuration = $state.raw(DEFAULT_BLOCK_DURATION);
let currentFilePath = $state.raw<string | null>(null);

// ---------------------------------------------------------------------------------------------
// Unsaved changes.
//
// The saved state is the document as it was at `markSaved`. Because lists and records are never
// changed, it is held as references to those of that moment and compared by content: two records
// are equal when they are the same object or their JSON texts are equal, each record's text
// computed once and cached by identity. Blocks are compared only in the lists of the days and
// tracks that an operation touched since then, so a resize step compares one track's list, and a
// change taken back by hand compares equal again. An update keeps a block's place in the order of
// all blocks, so equal lists mean an equal order; only a replaced document, whose order may be
// any, is compared block by block in the order of all blocks.

interface SavedDocument {
  config: TimetableConfig;
  tracks: readonly Track[];
  days: readonly string[];
  currentDay: string;
  blocks: readonly Block[];
  lists: ReadonlyMap<string, ReadonlyMap<string, readonly Block[]>>;
}

/** The lists touched since the saved state was taken. */
let touched = byDayAndTrack<true>();
/** Whether the whole document was replaced since then. */
let replacedSinceSaved = false;

function touch(day: string, trackId: string): void {
  setEntry(touched, day, trackId, true);
}

const textOfRecord = new WeakMap<object, string>();

function recordText(value: unknown): string {
  if (typeof value !== 'object' || value === null) return JSON.stringify(value) ?? 'null';
  let text = textOfRecord.get(value);
  if (text === undefined) {
    text = JSON.stringify(value);
    textOfRecord.set(value, text);
  }
  return text;
}

function sameContent(current: unknown, saved: unknown): boolean {
  return current === saved || recordText(current) === recordText(saved);
}

function sameRecords(current: readonly unknown[], saved: readonly unknown[]): boolean {
  if (current === saved) return true;
  if (current.length !== saved.length) return false;
  for (let i = 0; i < current.length; i++) {
    if (current[i] !== saved[i] && recordText(current[i]) !== recordText(saved[i])) return false;
  }
  return true;
}

function currentLists(): ByDayAndTrack<readonly Block[]> {
  return mapEntries(lists, (list) => list.blocks);
}

function savedList(day: string, trackId: string): readonly Block[] {
  return entryOf(saved.lists, day, trackId) ?? NO_BLOCKS;
}

function currentList(day: string, trackId: string): readonly Block[] {
  return listOf(day, trackId)?.blocks ?? NO_BLOCKS;
}

function sameItems(a: readonly Block[], b: readonly Block[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** The lists that differ from the saved ones, when the saved state is not this moment's. */
function touchedSince(savedLists: SavedDocument['lists']): ByDayAndTrack<true> {
  const differing = byDayAndTrack<true>();
  const compare = (day: string, trackId: string) => {
    if (!sameItems(currentList(day, trackId), entryOf(savedLists, day, trackId) ?? NO_BLOCKS)) {
      setEntry(differing, day, trackId, true);
    }
  };
  forEachEntry(lists, compare);
  forEachEntry(savedLists, compare);
  return differing;
}

// Nothing is saved until the start-up at the end of this module takes its document as saved.
let saved: SavedDocument = {
  config: DEFAULT_CONFIG,
  tracks: [],
  days: [],
  currentDay: '',
  blocks: NO_BLOCKS,
  lists: byDayAndTrack(),
};
// Read by `hasUnsavedChanges`, so that its readers learn of every new saved state.
let savedTaken = $state.raw(0);

// ---------------------------------------------------------------------------------------------
// Getters.

/** The document's board settings. */
export function getConfig(): TimetableConfig {
  return config;
}

/** All tracks, left to right. */
export function getTracks(): readonly Track[] {
  return tracks;
}

/**
 * One track's blocks on one day, in the order they were made; the same list until an operation
 * changes that track's blocks on that day.
 */
export function getTrackDayBlocks(day: string, trackId: string): readonly Block[] {
  void listsMade;
  return listOf(day, trackId)?.blocks ?? NO_BLOCKS;
}

function inStoreOrder(parts: Iterable<readonly Block[]>): readonly Block[] {
  const list: Block[] = [];
  for (const part of parts) for (const block of part) list.push(block);
  return list.sort((a, b) => (placeOf.get(a) as number) - (placeOf.get(b) as number));
}

/** The blocks of the selected day, in the order they were made. */
export function getCurrentDayBlocks(): readonly Block[] {
  void listsMade;
  const tracksOfDay = lists.get(currentDay);
  return tracksOfDay ? inStoreOrder([...tracksOfDay.values()].map((l) => l.blocks)) : [];
}

/** How many blocks the document holds over all days, without building the list of them. */
export function getBlockCount(): number {
  void blocksChanged;
  return blockCount;
}

/** The blocks of all days, in the order they were made or loaded. */
export function getAllBlocks(): readonly Block[] {
  void blocksChanged;
  allBlocks ??= inStoreOrder(
    [...lists.values()].flatMap((tracksOfDay) => [...tracksOfDay.values()].map((l) => l.blocks)),
  );
  return allBlocks;
}

/** The day names in tab order. */
export function getDays(): readonly string[] {
  return days;
}

/** The selected day. */
export function getCurrentDay(): string {
  return currentDay;
}

/** The first block with the id, or undefined. */
export function getBlock(id: string): Block | undefined {
  void blocksChanged;
  return blocksById.get(id)?.[0];
}

/** The board window of the selected day: `{ startHour: 12, endHour: 24 }` for a new document. */
export function getGlobalTimeRange(): HourRange {
  return globalTimeRange(config, tracks, currentDay);
}

export function getEditingBlockId(): string | null {
  return editingBlockId;
}

export function getNewBlockTrackId(): string | null {
  return newBlockTrackId;
}

export function getNewBlockStartMinutes(): number | null {
  return newBlockStartMinutes;
}

export function getNewBlockDuration(): number | null {
  return newBlockDuration;
}

/** True while a block is edited or a new one is prepared. */
export function isBlockEditorOpen(): boolean {
  return editingBlockId !== null || newBlockTrackId !== null;
}

/** The default length of a new block for this run, in minutes. */
export function getDefaultBlockDuration(): number {
  return defaultBlockDuration;
}

/** The path of the open document, or null. */
export function getCurrentFilePath(): string | null {
  return currentFilePath;
}

function sameBlocksAsSaved(): boolean {
  if (replacedSinceSaved) return sameRecords(getAllBlocks(), saved.blocks);
  for (const [day, trackIds] of touched) {
    for (const trackId of trackIds.keys()) {
      if (!sameRecords(currentList(day, trackId), savedList(day, trackId))) return false;
    }
  }
  return true;
}

/** True when the document differs in content from the one of the last `markSaved`. */
export function hasUnsavedChanges(): boolean {
  void savedTaken;
  void blocksChanged;
  return !(
    sameContent(currentDay, saved.currentDay) &&
    sameContent(config, saved.config) &&
    sameContent(days, saved.days) &&
    sameRecords(tracks, saved.tracks) &&
    sameBlocksAsSaved()
  );
}

// ---------------------------------------------------------------------------------------------
// Document operations.

/** Lays the partial configuration over the current one; new keys go after the others. */
export function updateConfig(partial: Partial<TimetableConfig>): void {
  config = { ...config, ...partial };
}

/** Appends a track named as given, `order` the number of tracks before it. */
export function addTrack(name: string): Track {
  const track = { id: crypto.randomUUID(), name, order: tracks.length };
  tracks = [...tracks, track];
  return track;
}

/** Renames the first track with the id; an unknown id changes nothing. */
export function renameTrack(trackId: string, name: string): void {
  const index = tracks.findIndex((t) => t.id === trackId);
  if (index < 0) return;
  tracks = replaceAt(tracks, index, { ...(tracks[index] as Track), name });
}

function isPlainRecord(value: unknown): value is Record<string, DayConfig> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * Sets the track's "startHour" or "endHour": in its window for the day when a day is given,
 * else its own. An unknown id changes nothing.
 */
export function updateTrackTime(
  trackId: string,
  key: 'startHour' | 'endHour',
  value: number,
  day?: string,
): void {
  const index = tracks.findIndex((t) => t.id === trackId);
  if (index < 0) return;
  const track = tracks[index] as Track;
  let next: Track;
  if (typeof day === 'string' && day !== '') {
    const configs = isPlainRecord(track.dayConfigs) ? track.dayConfigs : {};
    const entry = Object.hasOwn(configs, day) && isPlainRecord(configs[day]) ? configs[day] : {};
    // Computed keys define own properties, so a day called "__proto__" is stored like any other.
    next = { ...track, dayConfigs: { ...configs, [day]: { ...entry, [key]: value } } };
  } else {
    next = { ...track, [key]: value };
  }
  tracks = replaceAt(tracks, index, next);
}

/** Removes the track with its blocks on every day and numbers the others 0, 1, 2… */
export function deleteTrack(trackId: string): void {
  const remaining = tracks.filter((t) => t.id !== trackId);
  let removed = false;
  for (const [day, tracksOfDay] of lists) {
    const list = tracksOfDay.get(trackId);
    if (!list) continue;
    for (const block of list.blocks) forgetId(block);
    blockCount -= list.blocks.length;
    list.blocks = NO_BLOCKS;
    tracksOfDay.delete(trackId);
    touch(day, trackId);
    removed = true;
  }
  if (removed) {
    listsMade++;
    blocksChange();
  }
  tracks = remaining.map((t, order) => (t.order === order ? t : { ...t, order }));
}

/** Selects the day when it is one of the days. */
export function setCurrentDay(name: string): void {
  if (days.includes(name)) currentDay = name;
}

/** Appends a day that is not in the list yet, without selecting it. */
export function addDay(name: string): void {
  if (!days.includes(name)) days = [...days, name];
}

/**
 * Gives a day its new name everywhere: in the day list, on its blocks, in the tracks' windows
 * and as the selected day. Nothing changes when the new name is already a day. A track window
 * already stored under the new name (only a loaded document can hold one for a day that does
 * not exist) is replaced by the moved one.
 */
export function renameDay(oldName: string, newName: string): void {
  if (oldName === newName || days.includes(newName)) return;
  days = days.map((d) => (d === oldName ? newName : d));
  const tracksOfDay = lists.get(oldName);
  if (tracksOfDay) {
    lists.delete(oldName);
    for (const [trackId, list] of tracksOfDay) {
      const renamed = list.blocks.map((block) => {
        const next = { ...block, day: newName };
        replaceRecord(block, next);
        return next;
      });
      list.blocks = NO_BLOCKS;
      touch(oldName, trackId);
      // Only blocks of a day missing from the list can already stand under the new name.
      const target = makeList(newName, trackId);
      target.blocks = inStoreOrder([target.blocks, renamed]);
      touch(newName, trackId);
    }
    listsMade++;
    blocksChange();
  }
  const holdsOld = (t: Track) =>
    isPlainRecord(t.dayConfigs) && Object.hasOwn(t.dayConfigs, oldName);
  if (tracks.some(holdsOld)) {
    tracks = tracks.map((t) => {
      if (!holdsOld(t)) return t;
      const renamed = Object.entries(t.dayConfigs as Record<string, DayConfig>).flatMap(
        ([name, entry]): [string, DayConfig][] =>
          name === oldName ? [[newName, entry]] : name === newName ? [] : [[name, entry]],
      );
      return { ...t, dayConfigs: Object.fromEntries(renamed) };
    });
  }
  if (currentDay === oldName) currentDay = newName;
}

/** The id index and the order of all blocks take the new record in place of the old one. */
function replaceRecord(block: Block, next: Block): void {
  placeOf.set(next, placeOf.get(block) as number);
  const twins = blocksById.get(block.id) as readonly Block[];
  blocksById.set(
    block.id,
    twins.map((b) => (b === block ? next : b)),
  );
}

function forgetId(block: Block): void {
  const twins = (blocksById.get(block.id) ?? NO_BLOCKS).filter((b) => b !== block);
  if (twins.length > 0) blocksById.set(block.id, twins);
  else blocksById.delete(block.id);
}

/** Appends a block with a new id on the selected day. */
export function addBlock(fields: BlockFields): Block {
  const block: Record<string, unknown> = { id: crypto.randomUUID() };
  for (const key of ['trackId', 'title', 'startMinutes', 'endMinutes', 'status', 'meta'] as const) {
    if (fields[key] !== undefined) block[key] = fields[key];
  }
  block.day = currentDay;
  const made = block as unknown as Block;
  placeOf.set(made, nextPlace++);
  blocksById.set(made.id, [...(blocksById.get(made.id) ?? NO_BLOCKS), made]);
  insertBlock(made);
  blockCount++;
  blocksChange();
  return made;
}

/** Lays the patch over the first block with the id, in its place; null when there is none. */
export function updateBlock(id: string, patch: BlockPatch): Block | null {
  const block = blocksById.get(id)?.[0];
  if (!block) return null;
  const next: Record<string, unknown> = { ...block };
  let changed = false;
  for (const [key, value] of Object.entries(patch)) {
    if (!PATCH_FIELDS.has(key)) continue;
    if (value === undefined) {
      if (Object.hasOwn(next, key)) {
        delete next[key];
        changed = true;
      }
    } else if (!Object.hasOwn(next, key) || !Object.is(next[key], value)) {
      next[key] = value;
      changed = true;
    }
  }
  // A resize calls this at every pointer step, mostly with the value the block already has.
  if (!changed) return block;
  const updated = next as unknown as Block;
  replaceRecord(block, updated);
  const list = listOf(block.day, block.trackId) as TrackDayList;
  if (updated.trackId === block.trackId) {
    list.blocks = replaceAt(list.blocks, list.blocks.indexOf(block), updated);
    touch(block.day, block.trackId);
  } else {
    removeFromList(block);
    insertBlock(updated);
  }
  blocksChange();
  return updated;
}

/** Removes every block with the id; true when one was removed. */
export function deleteBlock(id: string): boolean {
  const twins = blocksById.get(id);
  if (!twins) return false;
  blocksById.delete(id);
  for (const block of twins) removeFromList(block);
  blockCount -= twins.length;
  blocksChange();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Block editor and run-time values.

/** Edits an existing block; a new block in preparation is dropped. */
export function openBlockEditor(blockId: string): void {
  editingBlockId = blockId;
  newBlockTrackId = null;
  newBlockStartMinutes = null;
  newBlockDuration = null;
}

/** Prepares a new block; an edit under way ends. Without a duration the editor uses the default. */
export function openNewBlockEditor(trackId: string, startMinutes: number, duration?: number): void {
  editingBlockId = null;
  newBlockTrackId = trackId;
  newBlockStartMinutes = startMinutes;
  newBlockDuration = duration ?? null;
}

export function closeBlockEditor(): void {
  editingBlockId = null;
  newBlockTrackId = null;
  newBlockStartMinutes = null;
  newBlockDuration = null;
}

export function setDefaultBlockDuration(minutes: number): void {
  defaultBlockDuration = minutes;
}

/**
 * Takes the document of this moment as the saved one, or the given document when one is handed
 * over (a save passes the document it wrote, so edits made during the write stay unsaved);
 * a non-empty path becomes the file path.
 */
export function markSaved(path?: string, document?: DocumentState): void {
  if (document) {
    const savedLists = groupByDayAndTrack(document.blocks);
    saved = { ...document, lists: savedLists };
    touched = touchedSince(savedLists);
  } else {
    saved = { config, tracks, days, currentDay, blocks: getAllBlocks(), lists: currentLists() };
    touched = byDayAndTrack();
  }
  replacedSinceSaved = false;
  savedTaken++;
  if (typeof path === 'string' && path !== '') currentFilePath = path;
}

// ---------------------------------------------------------------------------------------------
// Whole-document replacement, for the file operations (new, open, CSV import).

/**
 * Replaces the whole document in one step; the block editor and the file path are untouched.
 * The lists and records handed in become the store's own and must not be changed afterwards.
 */
export function replaceDocument(document: DocumentState): void {
  config = document.config;
  tracks = document.tracks;
  indexBlocks(document.blocks);
  replacedSinceSaved = true;
  days = document.days;
  currentDay = document.currentDay;
}

/** Forgets the file path, for a new document and a CSV import. */
export function clearCurrentFilePath(): void {
  currentFilePath = null;
}

// Start-up: one track, "Day 1" selected, no file, saved.
addTrack(FIRST_TRACK);
markSaved();
