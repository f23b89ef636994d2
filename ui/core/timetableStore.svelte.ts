// The open timetable: document state, block editor state and unsaved-changes detection.
//
// Every list and record held here is immutable: an operation builds a new list or record with
// its change and replaces the old one, carrying unchanged records over as the same objects. The
// state is kept in `$state.raw`, so records are neither proxied nor copied and their identity
// can be trusted by the unsaved-changes check below. Records keep every field they hold, in
// their order, including fields this program does not know (they come from loaded documents).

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
// The block list.
//
// A resize updates one block at every pointer step, and copying a list of every block of every
// day at each step would cost more than everything else the step does. The blocks are therefore
// held as a list of chunks of at most CHUNK_SIZE blocks: an update copies one chunk and the short
// list of chunks, and everything that compares or filters blocks skips the chunks it has seen.
// Chunks, like every list here, are never changed once made.

type BlockChunks = readonly (readonly Block[])[];

const CHUNK_SIZE = 512;

function toChunks(list: readonly Block[]): BlockChunks {
  const chunks: (readonly Block[])[] = [];
  for (let i = 0; i < list.length; i += CHUNK_SIZE) chunks.push(list.slice(i, i + CHUNK_SIZE));
  return chunks;
}

const flatLists = new WeakMap<BlockChunks, readonly Block[]>();
// The way back from a flat list that `getAllBlocks` handed out to the chunks it was made of.
const chunksOfLists = new WeakMap<readonly Block[], BlockChunks>();

function flatten(chunks: BlockChunks): readonly Block[] {
  let list = flatLists.get(chunks);
  if (!list) {
    list = chunks.length === 1 ? (chunks[0] as readonly Block[]) : chunks.flat();
    flatLists.set(chunks, list);
    chunksOfLists.set(list, chunks);
  }
  return list;
}

const chunkDayLists = new WeakMap<readonly Block[], { day: string; list: readonly Block[] }>();

function blocksOfDay(chunk: readonly Block[], day: string): readonly Block[] {
  let cached = chunkDayLists.get(chunk);
  if (cached?.day !== day) {
    cached = { day, list: chunk.filter((b) => b.day === day) };
    chunkDayLists.set(chunk, cached);
  }
  return cached.list;
}

const chunkIndexes = new WeakMap<readonly Block[], ReadonlyMap<string, number>>();

/** Position of the first block with each id in a chunk. */
function indexOfChunk(chunk: readonly Block[]): ReadonlyMap<string, number> {
  let index = chunkIndexes.get(chunk);
  if (!index) {
    // Filled from the end, so that the first block with an id is the one that stays.
    const positions = chunk.map((block, i): [string, number] => [block.id, i]).reverse();
    index = new Map(positions);
    chunkIndexes.set(chunk, index);
  }
  return index;
}

/** Where the first block with the id lies, or null. */
function locateBlock(chunks: BlockChunks, id: string): [number, number] | null {
  for (let c = 0; c < chunks.length; c++) {
    const index = indexOfChunk(chunks[c] as readonly Block[]).get(id);
    if (index !== undefined) return [c, index];
  }
  return null;
}

function replaceAt<T>(list: readonly T[], index: number, item: T): readonly T[] {
  const next = list.slice();
  next[index] = item;
  return next;
}

/** The blocks that pass, in their order; chunks that lose nothing are kept as they are. */
function keepBlocks(chunks: BlockChunks, keep: (block: Block) => boolean): BlockChunks {
  let changed = false;
  const next: (readonly Block[])[] = [];
  for (const chunk of chunks) {
    if (chunk.every(keep)) {
      next.push(chunk);
      continue;
    }
    changed = true;
    const kept = chunk.filter(keep);
    if (kept.length > 0) next.push(kept);
  }
  return changed ? next : chunks;
}

let config = $state.raw<TimetableConfig>({ ...DEFAULT_CONFIG });
let tracks = $state.raw<readonly Track[]>([]);
let blocks = $state.raw<BlockChunks>([]);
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
// are equal when they are the same object or their JSON texts are equal. Each record's text is
// computed once and cached by identity, so after a change of one block only that block is
// serialised again, and a change taken back by hand compares equal again.

interface SavedDocument {
  config: TimetableConfig;
  tracks: readonly Track[];
  blocks: BlockChunks;
  days: readonly string[];
  currentDay: string;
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

/** Blocks compared position by position, skipping chunks that both lists share. */
function sameBlocks(current: BlockChunks, saved: BlockChunks): boolean {
  if (current === saved) return true;
  const count = (chunks: BlockChunks) => chunks.reduce((sum, chunk) => sum + chunk.length, 0);
  if (count(current) !== count(saved)) return false;
  let c = 0;
  let i = 0;
  let s = 0;
  let j = 0;
  while (c < current.length && s < saved.length) {
    const mine = current[c] as readonly Block[];
    const theirs = saved[s] as readonly Block[];
    if (i === 0 && j === 0 && mine === theirs) {
      c++;
      s++;
      continue;
    }
    if (mine[i] !== theirs[j] && recordText(mine[i]) !== recordText(theirs[j])) return false;
    if (++i === mine.length) {
      c++;
      i = 0;
    }
    if (++j === theirs.length) {
      s++;
      j = 0;
    }
  }
  return true;
}

function currentDocument(): SavedDocument {
  return { config, tracks, blocks, days, currentDay };
}

function savedDocumentOf(document: DocumentState): SavedDocument {
  const { blocks: list, ...rest } = document;
  return { ...rest, blocks: chunksOfLists.get(list) ?? toChunks(list) };
}

let saved = $state.raw<SavedDocument>(currentDocument());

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

let dayBlocksCache: { blocks: BlockChunks; day: string; list: readonly Block[] } | null = null;

/** The blocks of the selected day, in the order they were made. */
export function getCurrentDayBlocks(): readonly Block[] {
  // Read both signals first so that a view depends on them even when the cache answers.
  const chunks = blocks;
  const day = currentDay;
  if (dayBlocksCache?.blocks !== chunks || dayBlocksCache.day !== day) {
    const parts = chunks.map((chunk) => blocksOfDay(chunk, day));
    const list = new Array<Block>(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) for (const block of part) list[at++] = block;
    dayBlocksCache = { blocks: chunks, day, list };
  }
  return dayBlocksCache.list;
}

/** How many blocks the document holds over all days, without building the list of them. */
export function getBlockCount(): number {
  let count = 0;
  for (const chunk of blocks) count += chunk.length;
  return count;
}

/** The blocks of all days, in the order they were made or loaded. */
export function getAllBlocks(): readonly Block[] {
  return flatten(blocks);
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
  const found = locateBlock(blocks, id);
  return found ? blocks[found[0]]?.[found[1]] : undefined;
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

/** True when the document differs in content from the one of the last `markSaved`. */
export function hasUnsavedChanges(): boolean {
  return !(
    sameContent(currentDay, saved.currentDay) &&
    sameContent(config, saved.config) &&
    sameContent(days, saved.days) &&
    sameRecords(tracks, saved.tracks) &&
    sameBlocks(blocks, saved.blocks)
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
  blocks = keepBlocks(blocks, (b) => b.trackId !== trackId);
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
  if (blocks.some((chunk) => chunk.some((b) => b.day === oldName))) {
    blocks = blocks.map((chunk) =>
      chunk.some((b) => b.day === oldName)
        ? chunk.map((b) => (b.day === oldName ? { ...b, day: newName } : b))
        : chunk,
    );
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

/** Appends a block with a new id on the selected day. */
export function addBlock(fields: BlockFields): Block {
  const block: Record<string, unknown> = { id: crypto.randomUUID() };
  for (const key of ['trackId', 'title', 'startMinutes', 'endMinutes', 'status', 'meta'] as const) {
    if (fields[key] !== undefined) block[key] = fields[key];
  }
  block.day = currentDay;
  const made = block as unknown as Block;
  const last = blocks[blocks.length - 1];
  blocks =
    last && last.length < CHUNK_SIZE
      ? replaceAt(blocks, blocks.length - 1, [...last, made])
      : [...blocks, [made]];
  return made;
}

/** Lays the patch over the first block with the id, in its place; null when there is none. */
export function updateBlock(id: string, patch: BlockPatch): Block | null {
  const found = locateBlock(blocks, id);
  if (!found) return null;
  const [c, index] = found;
  const chunk = blocks[c] as readonly Block[];
  const block = chunk[index] as Block;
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
  const updatedChunk = replaceAt(chunk, index, updated);
  // The ids stand where they stood, so the chunk's index still holds.
  chunkIndexes.set(updatedChunk, indexOfChunk(chunk));
  blocks = replaceAt(blocks, c, updatedChunk);
  return updated;
}

/** Removes every block with the id; true when one was removed. */
export function deleteBlock(id: string): boolean {
  const remaining = keepBlocks(blocks, (b) => b.id !== id);
  if (remaining === blocks) return false;
  blocks = remaining;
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
  saved = document ? savedDocumentOf(document) : currentDocument();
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
  blocks = toChunks(document.blocks);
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
