/**
 * The CSV exchange: one record per block with the columns of `CsvBlockRow`. Splitting the text
 * is papaparse's work, whose guessing of the record separator and the delimiter, renaming of
 * repeated header names and list of problems are what the import relies on; cells are typed by
 * `typeCell`. This module adds the file access and the conversion to and from the document.
 */
import Papa from 'papaparse';
import { confirm, type ConfirmOptions } from './confirmStore.svelte';
import { typeCell, type CsvCell } from './csvCells';
import { openDialogStart, rememberFolderOf, saveDialogPath } from './dialogFolders';
import { settleReplacedDocument } from './documentFiles';
import { readTextFile, writeTextFile } from './fileIo';
import { invokeHost, logFailure, type FileFilter } from './hostClient';
import { hoursHolding } from './hoursHolding';
import { overlappingIds } from './overlapEngine';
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

export type { CsvCell };

/** One record read, its cells keyed by column name. */
export type CsvRecord = Record<string, CsvCell>;

/** A record the writer takes: every field a `CsvCell`. */
export type CsvRow<Row> = { [Key in keyof Row]: CsvCell };

/**
 * Records of a CSV text with a header row: empty lines skipped, cells typed, separator and
 * delimiter guessed. Problems never stop the reading; they are logged as a warning.
 */
export function parseCsv(text: string): CsvRecord[] {
  // Each cell is typed as it is read, cells beyond the header (kept in a list under
  // papaparse's own key) as well: the records come out whole, with no second pass to copy.
  const result = Papa.parse<CsvRecord>(text, {
    header: true,
    skipEmptyLines: true,
    transform: typeCell,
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

// A spreadsheet set to a 12-hour locale writes times back as "06:00:00 PM" or "6:00 p.m.".
const DAY_HALF = /\S(\s*([ap])\.?\s*m\.?\s*)$/i;

/** Hours of the 24-hour clock: 12 AM is 0, 12 PM is 12, 1 to 11 PM are 13 to 23. */
function fromTwelveHourClock(hours: number, half: string): number {
  const afternoon = half.toLowerCase() === 'p';
  if (hours === 12) return afternoon ? 12 : 0;
  return afternoon && hours >= 1 && hours < 12 ? hours + 12 : hours;
}

/**
 * Minutes of a clock text: hours times 60 plus minutes, further pieces ignored; a trailing AM or
 * PM reads the hours on the 12-hour clock. `parseCsvTime('9:05')` → 545, `'25:00'` → 1500,
 * `'-1:30'` → -30, `'06:00:00 PM'` → 1080, `'12:15 a.m.'` → 15, `'noon'` → NaN.
 */
export function parseCsvTime(cell: string): number {
  const half = DAY_HALF.exec(cell);
  const clock = half ? cell.slice(0, cell.length - (half[1] ?? '').length) : cell;
  const [hoursPiece = '', minutesPiece] = clock.split(':');
  const hours = decimalOrNaN(hoursPiece);
  const minutes = minutesPiece === undefined ? 0 : decimalOrNaN(minutesPiece);
  const hoursOfDay = half ? fromTwelveHourClock(hours, half[2] ?? '') : hours;
  return hoursOfDay * 60 + (Number.isNaN(minutes) ? 0 : minutes);
}

const CSV_FILTER: FileFilter = { name: 'CSV', extensions: ['csv'] };

const IMPORT_QUESTION: ConfirmOptions = {
  title: 'Unsaved Changes',
  message: 'You have unsaved changes. Import from CSV anyway?',
  confirmText: 'Import CSV',
  danger: true,
};

const FIRST_DAY = 'Day 1';
const MINUTES_PER_DAY = 1440;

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
    for (const id of overlappingIds(dayBlocks)) ids.add(id);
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
      options: {
        title: 'Export to CSV',
        defaultPath: saveDialogPath('csv', 'timetable.csv'),
        filters: [CSV_FILTER],
      },
    });
    if (!path) return false;
    await writeCsvFile(path, csvRowsOf(getAllBlocks(), getTracks()));
    rememberFolderOf('csv', path);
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
function cellText(record: CsvRecord, column: TextColumn): string | undefined {
  const cell = record[column];
  if (cell === undefined || cell === null) return undefined;
  return cell instanceof Date ? cell.toISOString() : String(cell);
}

/** The text of a cell that holds a usable value: not missing, empty, zero or false. */
function usableText(record: CsvRecord, column: TextColumn): string | undefined {
  return record[column] ? cellText(record, column) : undefined;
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
    const trackName = usableText(record, 'trackName') ?? `Track ${position}`;
    let track = tracks.get(trackName);
    if (!track) {
      track = { id: crypto.randomUUID(), name: trackName, order: tracks.size };
      tracks.set(trackName, track);
    }
    const day = usableText(record, 'day') ?? FIRST_DAY;
    days.add(day);
    const startMinutes = minutesOf(record, 'startTime', position);
    const endMinutes = minutesOf(record, 'endTime', position);
    const block: Record<string, unknown> = {
      id: crypto.randomUUID(),
      trackId: track.id,
      // A record without a title cell still gets a text: every view and the document check
      // take a block's title to be one.
      title: cellText(record, 'title') ?? '',
      startMinutes,
      // The file holds clock times, so a block that runs past midnight comes back with an end
      // that reads earlier than its start; that end lies on the next day.
      endMinutes: endMinutes < startMinutes ? endMinutes + MINUTES_PER_DAY : endMinutes,
    };
    const status = usableText(record, 'status') as BlockStatus | undefined;
    if (status !== undefined) block.status = status;
    const meta = usableText(record, 'meta');
    if (meta !== undefined) block.meta = meta;
    block.day = day;
    return block as unknown as Block;
  });
  const dayList = days.size > 0 ? [...days] : [FIRST_DAY];
  return {
    config: { ...DEFAULT_CONFIG, ...hoursHolding(blocks, DEFAULT_CONFIG) },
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
      options: {
        title: 'Import from CSV',
        multiple: false,
        filters: [CSV_FILTER],
        ...openDialogStart('csv'),
      },
    });
    if (!path) return false;
    const records = await readCsvFile(path);
    rememberFolderOf('csv', path);
    const imported = documentFromCsv(records);
    replaceDocument(imported);
    settleReplacedDocument(null);
    return true;
  } catch (error) {
    logFailure('Failed to import CSV:', error);
    return false;
  }
}
