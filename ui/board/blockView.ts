// How one block looks on the board: its size class, its horizontal place among the blocks it
// overlaps, its status colour and its time text.

import { formatTime, STATUS_COLORS } from '$core/timeUtils';
import type { Block } from '$core/timetableTypes';

export type SizeClass = 'tiny' | 'small' | 'compact' | 'normal';

/** The size class of a block's height in pixels: 24 → "tiny", 25 → "small", 40 → "compact", 60 → "normal". */
export function sizeClass(height: number): SizeClass {
  if (height < 25) return 'tiny';
  if (height < 40) return 'small';
  if (height < 60) return 'compact';
  return 'normal';
}

/**
 * The inline style of column `column` of `totalColumns`: a block alone gets "left: 4px; right:
 * 4px"; column 1 of 3 starts at 4 px + 34 % and is 32 % less 8/3 px wide. Not rounded.
 */
export function columnPlacement(column: number, totalColumns: number): string {
  if (!(totalColumns > 1)) return 'left: 4px; right: 4px';
  const width = (100 - (totalColumns - 1) * 2) / totalColumns;
  const left = column * (width + 2);
  return `left: calc(4px + ${left}%); width: calc(${width}% - ${8 / totalColumns}px)`;
}

/**
 * Stripe and border colour of a status that has none in the palette (one read from a CSV file):
 * the secondary text grey, visible on the dark board and unlike every status colour.
 */
export const UNKNOWN_STATUS_COLOR = 'var(--kw-color-text-secondary, #888888)';

/**
 * The colour a block is drawn with: red while it overlaps another, else its status's, "planned"
 * when it has none; `statusColor("confirmed", false) → "#00cc66"`.
 */
export function statusColor(status: string | null | undefined, hasOverlap: boolean): string {
  if (hasOverlap) return STATUS_COLORS.conflict;
  if (!status) return STATUS_COLORS.planned;
  return (STATUS_COLORS as Readonly<Record<string, string>>)[status] ?? UNKNOWN_STATUS_COLOR;
}

/** One line of a block's content: the class that styles it and its text. */
export interface BlockLine {
  className: 'block-title' | 'block-time' | 'block-meta';
  text: string;
}

/**
 * The most characters of a title or meta text that a block draws. Each is one line cut with an
 * ellipsis, and even at the board's smallest letters a line across the widest screen shows far
 * fewer; a text of megabytes drawn whole had the engine shape and measure all of it for that one
 * line, and an opened document with such a title took minutes to show.
 */
export const DRAWN_TEXT_LIMIT = 1000;

/**
 * What a line shows of a text: the text itself up to `DRAWN_TEXT_LIMIT` characters, else its
 * first ones and an ellipsis, never half of a surrogate pair: 20 MB of "x" → 1,000 "x" and "…".
 */
export function drawnText(text: string): string {
  if (text.length <= DRAWN_TEXT_LIMIT) return text;
  const last = text.charCodeAt(DRAWN_TEXT_LIMIT - 1);
  const end = last >= 0xd800 && last < 0xdc00 ? DRAWN_TEXT_LIMIT - 1 : DRAWN_TEXT_LIMIT;
  return `${text.slice(0, end)}…`;
}

/**
 * The lines a block of a size class shows, in order: a tiny block none, a small one its title,
 * a compact one also its time text, a normal one also its meta text when that is not empty. Each
 * size shows the lines of the size below it and at most one more. Titles and meta texts are
 * drawn as far as a line can show them (`drawnText`).
 */
export function blockLines(
  size: SizeClass,
  block: Pick<Block, 'title' | 'startMinutes' | 'endMinutes' | 'meta'>,
): BlockLine[] {
  if (size === 'tiny') return [];
  const lines: BlockLine[] = [{ className: 'block-title', text: drawnText(block.title) }];
  if (size === 'small') return lines;
  lines.push({ className: 'block-time', text: blockTimeText(block) });
  if (size === 'normal' && block.meta) {
    lines.push({ className: 'block-meta', text: drawnText(block.meta) });
  }
  return lines;
}

/** The time line of a block: 540 to 630 → "09:00 - 10:30". */
export function blockTimeText(block: Pick<Block, 'startMinutes' | 'endMinutes'>): string {
  return `${formatTime(block.startMinutes)} - ${formatTime(block.endMinutes)}`;
}
