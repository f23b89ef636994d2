/**
 * The CSV exchange: one record per block with the columns of `CsvBlockRow`. Reading and writing
 * the text is papaparse's work, whose guessing of the record separator and the delimiter,
 * typing of cells, renaming of repeated header names and list of problems are what the import
 * relies on; this module adds the file access and the conversion to and from the document.
 */
import Papa from 'papaparse';
import { confirm, type ConfirmOptions } from './confirmStore.svelte';
import { settleReplacedDocument } from './documentFiles';
import { readTextFile, writeTextFile } from './fileIo';
import { invokeHost, logFailure, type FileFilter } from './hostClient';
import { findOverlaps } from './overlapEngine';
import { formatTime } from './timeUtils';
import { DEFAULT_CONFIG, getAllBlocks, getTracks, replaceDocument } from './timetableStore.svelte';
import type { Block, BlockStatus, DocumentState, Track } from './timetableTypes';
import { hasUnsavedWork } from './unsavedWork';

/** One record of the exchange, in the column order of the file. */
export interface CsvBlockRow {
  day: string;
  trackName: string;
  meta: string;
  title: string;
  startTime: string;
  endTime: string;
  status: string;
}

/**
 * A cell's value as the reader types it and the writer takes it: the empty cell is null, a
 * missing cell undefined.
 */
export type CsvCell = string | number | boolean | Date | null | undefined;

/** One record read, its cells keyed by column name. */
export type CsvRecord = Record<string, CsvCell>;

/** A record the writer takes: every field a `CsvCell`. */
export type CsvRow<Row> = { [Key in keyof Row]: CsvCell };

/**
 * Records of a CSV text with a header row: empty lines skipped, cells typed, separator and
 * delimiter guessed. Problems never stop the reading; they are logged as a warning.
 */
export function parseCsv(text: string): CsvRecord[] {
  const result = Papa.parse<CsvRecord>(text, {
    header: true,
    skipEmptyLines: true,
    dynamicTyping: true,
  });
  if (result.errors.length > 0) console.warn('CSV parse warnings:', result.errors);
  return result.data;
}

/**
 * CSV text of records with a header row taken from the first record's keys: comma-separated,
 * CR LF between lines and none after the last; no records give the empty text.
 */
export function formatCsv<Row extends CsvRow<Row>>(rows: readonly Row[]): string {
  return Papa.unparse(rows as Row[], {
    header: true,
    delimiter: ',',
    newline: '\r\n',
  });
}

/** Reads a CSV file through the host and gives its records. */
export async function readCsvFile(path: string): Promise<CsvRecord[]> {
  return parseCsv(await readTextFile(path));
}

/** Writes the records as a CSV file, replacing it. */
export function writeCsvFile<Row extends CsvRow<Row>>(
  path: string,
  rows: readonly Row[],
): Promise<void> {
  return writeTextFile(path, formatCsv(rows));
}

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

function decimalOrNaN(piece: string): number {
  const trimmed = piece.trim();
  if (trimmed === '') return 0;
  return DECIMAL.test(trimmed) ? Number(trimmed) : NaN;
}

/**
 * Minutes of a clock text: hours times 60 plus minutes, further pieces ignored.
 * `parseCsvTime('9:05')` → 545, `'25:00'` → 1500, `'-1:30'` → -30, `'noon'` → NaN.
 */
export function parseCsvTime(cell: string): number {
  const [hours = '', minutes] = cell.split(':');
  const extra = minutes === undefined ? 0 : decimalOrNaN(minutes);
  return decimalOrNaN(hours) * 60 + (Number.isNaN(extra) ? 0 : extra);
}

const CSV_FILTER: FileFilter = { name: 'CSV', extensions: ['csv'] };

const IMPORT_QUESTION: ConfirmOptions = {
  title: 'Unsaved Changes',
  message: 'You have unsaved changes. Import from CSV anyway?',
  confirmText: 'Import CSV',
  danger: true,
};

const FIRST_DAY = 'Day 1';

/** Ids of the blocks that overlap another block of their track on their own day. */
function conflictingBlockIds(blocks: readonly Block[]): Set<string> {
  const byDay = new Map<string, Block[]>();
  for (const block of blocks) {
    const sameDay = byDay.get(block.day);
    if (sameDay) sameDay.push(block);
    else byDay.set(block.day, [block]);
  }
  const ids = new Set<string>();
  for (const dayBlocks of byDay.values()) {
    for (const region of findOverlaps(dayBlocks)) {
      for (const id of region.blockIds) ids.add(id);
    }
  }
  return ids;
}

/** One CSV row per block, in the store's order; overlapping blocks show "conflict". */
export function csvRowsOf(blocks: readonly Block[], tracks: readonly Track[]): CsvBlockRow[] {
  const trackNames = new Map(tracks.map((track) => [track.id, track.name]));
  const conflicts = conflictingBlockIds(blocks);
  return blocks.map((block) => ({
    day: block.day,
    trackName: trackNames.get(block.trackId) ?? 'Unknown',
    meta: block.meta ?? '',
    title: block.title,
    startTime: formatTime(block.startMinutes),
    endTime: formatTime(block.endMinutes),
    status: conflicts.has(block.id) ? 'conflict' : (block.status ?? ''),
  }));
}

/** Writes every block of every day to a CSV file chosen in the export dialog. */
export async function exportCsv(): Promise<boolean> {
  try {
    const path = await invokeHost('chooseFileToSave', {
      options: { title: 'Export to CSV', defaultPath: 'timetable.csv', filters: [CSV_FILTER] },
    });
    if (!path) return false;
    await writeCsvFile(path, csvRowsOf(getAllBlocks(), getTracks()));
    return true;
  } catch (error) {
    logFailure('Failed to export CSV:', error);
    return false;
  }
}

type TextColumn = 'day' | 'trackName' | 'meta' | 'title' | 'status';

/**
 * The text of a cell, the reader's typed values written out: `7` → "7", `true` → "true", a
 * date value → its ISO 8601 text; the document holds texts wherever it holds names.
 */
function cellText(record: CsvRecord, column: TextColumn, position: number): string | undefined {
  const cell = record[column];
  if (cell === undefined || cell === null) return undefined;
  if (!(cell instanceof Date)) return String(cell);
  // The reader makes a date value of any text of the date form, even one such as 2024-19-39.
  if (Number.isNaN(cell.getTime())) {
    throw new Error(`record ${position}: ${column} holds a date that does not exist`);
  }
  return cell.toISOString();
}

/** The text of a cell that holds a usable value: not missing, empty, zero or false. */
function usableText(record: CsvRecord, column: TextColumn, position: number): string | undefined {
  return record[column] ? cellText(record, column, position) : undefined;
}

function describeCell(cell: CsvCell): string {
  if (cell === undefined) return 'no cell';
  if (cell === null) return 'an empty cell';
  if (cell instanceof Date) return 'a date value';
  return `the ${typeof cell} ${String(cell)}`;
}

function minutesOf(record: CsvRecord, column: 'startTime' | 'endTime', position: number): number {
  const cell = record[column];
  if (typeof cell !== 'string') {
    throw new Error(
      `record ${position}: ${column} should be a time text, found ${describeCell(cell)}`,
    );
  }
  const minutes = parseCsvTime(cell);
  // A time that spells no number would be saved as null; refuse it instead.
  if (!Number.isFinite(minutes)) {
    throw new Error(`record ${position}: ${column} ${JSON.stringify(cell)} is no time`);
  }
  return minutes;
}

/**
 * The document that CSV records describe: one track per distinct track name and one day per
 * distinct day, in order of first appearance, and one block per record. Throws, before anything
 * is changed, on a record whose times are not time texts.
 */
export function documentFromCsv(records: readonly CsvRecord[]): DocumentState {
  const tracks = new Map<string, Track>();
  const days = new Set<string>();
  const blocks = records.map((record, index): Block => {
    const position = index + 1;
    const trackName = usableText(record, 'trackName', position) ?? `Track ${position}`;
    let track = tracks.get(trackName);
    if (!track) {
      track = { id: crypto.randomUUID(), name: trackName, order: tracks.size };
      tracks.set(trackName, track);
    }
    const day = usableText(record, 'day', position) ?? FIRST_DAY;
    days.add(day);
    const block: Record<string, unknown> = {
      id: crypto.randomUUID(),
      trackId: track.id,
      title: cellText(record, 'title', position) ?? '',
      startMinutes: minutesOf(record, 'startTime', position),
      endMinutes: minutesOf(record, 'endTime', position),
    };
    const status = usableText(record, 'status', position) as BlockStatus | undefined;
    if (status !== undefined) block.status = status;
    const meta = usableText(record, 'meta', position);
    if (meta !== undefined) block.meta = meta;
    block.day = day;
    return block as unknown as Block;
  });
  const dayList = days.size > 0 ? [...days] : [FIRST_DAY];
  return {
    config: { ...DEFAULT_CONFIG },
    tracks: [...tracks.values()],
    blocks,
    days: dayList,
    currentDay: dayList[0] ?? FIRST_DAY,
  };
}

/**
 * Replaces the document by the blocks of a CSV file chosen in the import dialog, asking first
 * when there are unsaved changes. The imported document is untitled and counts as saved.
 */
export async function importCsv(): Promise<boolean> {
  if (hasUnsavedWork() && !(await confirm(IMPORT_QUESTION))) return false;
  try {
    const path = await invokeHost('chooseFileToOpen', {
      options: { title: 'Import from CSV', multiple: false, filters: [CSV_FILTER] },
    });
    if (!path) return false;
    const imported = documentFromCsv(await readCsvFile(path));
    replaceDocument(imported);
    settleReplacedDocument(null);
    return true;
  } catch (error) {
    logFailure('Failed to import CSV:', error);
    return false;
  }
}
