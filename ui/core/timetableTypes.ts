// The records of a timetable document and what the geometry derives from them. Plain data:
// every module that reads or builds a document takes its types from here.

/** The document's board settings. */
export interface TimetableConfig {
  startHour: number;
  endHour: number;
  timeResolution: number;
  pixelsPerHour: number;
}

// Fields that may be left out may also hold null when they come from a document file; null
// reads as not set wherever such a field is read, and is kept for the next save.

/** A track's own window on one day; each hour may be set on its own. */
export interface DayConfig {
  startHour?: number | null;
  endHour?: number | null;
}

/**
 * One column of the board. Tracks the program makes always carry `order`; a document file may
 * leave it out, and such a track keeps its place in the file when the tracks are sorted.
 */
export interface Track {
  id: string;
  name: string;
  order?: number | null;
  startHour?: number | null;
  endHour?: number | null;
  dayConfigs?: Record<string, DayConfig | null> | null;
}

/** The stored status of a block; "conflict" is derived where blocks are shown or exported. */
export type BlockStatus = 'planned' | 'warning' | 'confirmed';

/** One time block, in minutes from midnight of its day. Without a status it shows as "planned". */
export interface Block {
  id: string;
  trackId: string;
  title: string;
  startMinutes: number;
  endMinutes: number;
  status?: BlockStatus | null;
  meta?: string | null;
  day: string;
}

/** What `addBlock` takes: a block without id and day. */
export interface BlockFields {
  trackId: string;
  title: string;
  startMinutes: number;
  endMinutes: number;
  status: BlockStatus;
  meta?: string;
}

/**
 * What `updateBlock` lays over a block. A field present with a value replaces the block's, a
 * field present as `undefined` removes it from the block, a field not in the patch stays.
 */
export interface BlockPatch {
  trackId?: string;
  title?: string;
  startMinutes?: number;
  endMinutes?: number;
  status?: BlockStatus | undefined;
  meta?: string | undefined;
}

/** What the block editor shows; all null while it is closed. */
export interface BlockEditorState {
  editingBlockId: string | null;
  newBlockTrackId: string | null;
  newBlockStartMinutes: number | null;
  newBlockDuration: number | null;
}

/** The five parts of the state that make up the document. */
export interface DocumentState {
  config: TimetableConfig;
  tracks: readonly Track[];
  blocks: readonly Block[];
  days: readonly string[];
  currentDay: string;
}

/** A window of hours, e.g. `{ startHour: 12, endHour: 24 }`; hours past 24 lie after midnight. */
export interface HourRange {
  startHour: number;
  endHour: number;
}

/** One hour mark of the time axis: `{ label: "13:00", minutes: 780 }`. */
export interface HourMarker {
  label: string;
  minutes: number;
}

/** A stretch of one track in which two or more blocks overlap. */
export interface OverlapRegion {
  trackId: string;
  startMinutes: number;
  endMinutes: number;
  blockIds: string[];
}

/** A stretch of one track in which two or more blocks overlap, without the blocks named. */
export type OverlapStretch = Omit<OverlapRegion, 'blockIds'>;

/** Where a block sits among the blocks it overlaps: column `column` of `totalColumns`. */
export interface BlockLayout {
  blockId: string;
  column: number;
  totalColumns: number;
}

/**
 * What a track column draws of how one track's blocks of a day lie against each other, all from
 * one sort of its list: the blocks by start, the stretches where they overlap, the ids of the
 * blocks that overlap another and the column of every block.
 */
export interface TrackLayout {
  /** By start; at equal starts the longer block first, else in store order. */
  blocksByStart: readonly Block[];
  overlaps: readonly OverlapStretch[];
  overlappingIds: ReadonlySet<string>;
  layouts: ReadonlyMap<string, BlockLayout>;
}

/** The status a block is shown with: its stored status, or "conflict" when it overlaps another. */
export type DisplayStatus = BlockStatus | 'conflict';

/** What the overlap and layout functions read of a block. */
export type TimedBlock = Pick<Block, 'id' | 'trackId' | 'startMinutes' | 'endMinutes'>;
