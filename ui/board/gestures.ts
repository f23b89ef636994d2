// The arithmetic of the board's three pointer gestures: moving a block, resizing it by an edge and
// sweeping out a new one. Pure functions of the press, the pointer and the board configuration;
// every clamp is against the board window (the configuration handed in), never a track's window,
// so a block may be moved, resized or swept into a track's hatched stretch.

import { clampToDay, durationToPixels, minutesToPixels, snapToResolution } from '$core/timeUtils';
import type { BlockPatch, TimetableConfig } from '$core/timetableTypes';
import type { AdaptivePreview, ResizeHandle } from './trackLayers';

/** Vertical travel in pixels before a press on a block or on free space counts as a move or sweep. */
export const DRAG_THRESHOLD = 5;

/** A stretch of the day in minutes. */
export interface Span {
  startMinutes: number;
  endMinutes: number;
}

/** Where an outline is drawn, in pixels from the top of the time axis. */
export interface Outline {
  top: number;
  height: number;
}

/** What a move or a resize writes: the block and the fields that change. */
export interface BlockUpdate {
  blockId: string;
  patch: BlockPatch;
}

/** A new block's place as a create gesture chose it. */
export interface CreateRequest {
  startMinutes: number;
  duration: number;
}

/** Whether the pointer has left the press height far enough: 4 px → false, -5 px → true. */
export function passedThreshold(startY: number, clientY: number): boolean {
  return Math.abs(clientY - startY) >= DRAG_THRESHOLD;
}

/**
 * Minutes of a vertical travel, on the step: 37 px at 80 px per hour and 15-minute steps → 30.
 * A document written by hand may hold a step or a scale of zero, which gives no number of
 * minutes at all; that counts as no travel, so no block is written with times that are not
 * numbers.
 */
export function travelMinutes(dy: number, config: TimetableConfig): number {
  const minutes = snapToResolution((dy / config.pixelsPerHour) * 60, config.timeResolution);
  return Number.isFinite(minutes) ? minutes : 0;
}

/**
 * A block shifted by `offset` minutes and held inside the board window without changing its
 * length: 22:00–23:30 shifted by 90 minutes in a window ending at 24:00 lands at 22:30–24:00.
 */
export function movedSpan(press: Span, offset: number, config: TimetableConfig): Span {
  const length = press.endMinutes - press.startMinutes;
  const boardEnd = 60 * config.endHour;
  const startMinutes = clampToDay(press.startMinutes + offset, config);
  const endMinutes = startMinutes + length;
  if (endMinutes > boardEnd) return { startMinutes: boardEnd - length, endMinutes: boardEnd };
  return { startMinutes, endMinutes };
}

/** The pixels a stretch takes on the time axis: 13:30–14:30 from 12:00 at 80 px per hour → 120, 80. */
export function outlineOf(span: Span, config: TimetableConfig): Outline {
  return {
    top: minutesToPixels(span.startMinutes, config),
    height: durationToPixels(span.startMinutes, span.endMinutes, config),
  };
}

/**
 * Where a moved block is put down: the outline's top turned back into an offset from the press,
 * held in the window as while moving, each end rounded to a whole minute.
 */
export function releasedSpan(press: Span, outlineTop: number, config: TimetableConfig): Span {
  const offset =
    ((outlineTop - minutesToPixels(press.startMinutes, config)) / config.pixelsPerHour) * 60;
  // At a scale of zero every outline lies at the same place: no travel, as above.
  const span = movedSpan(press, Number.isFinite(offset) ? offset : 0, config);
  return { startMinutes: Math.round(span.startMinutes), endMinutes: Math.round(span.endMinutes) };
}

/** Whether `value` lies between `a` and `b`, both included. */
function isBetween(value: number, a: number, b: number): boolean {
  return Math.min(a, b) <= value && value <= Math.max(a, b);
}

/**
 * What a resize writes, measured from the press: the moved edge, kept one step away from the
 * other one and then clamped. Null when the clamp has pushed the edge within a step of the other
 * edge or past it, or has carried it further than the pointer took it: both happen to a block
 * lying outside the window, whose edge the clamp would move across to the window's edge, against
 * the pointer, and whose ends writing would turn inside out. 12:00–13:00 by its bottom edge
 * 200 px up → { endMinutes: 735 }; 22:00–23:00 in a window ending at 20:00, by its top edge
 * one step down → null.
 */
export function resizePatch(
  handle: ResizeHandle,
  press: Span,
  delta: number,
  config: TimetableConfig,
): BlockPatch | null {
  const step = config.timeResolution;
  if (handle === 'top') {
    const wanted = Math.min(press.startMinutes + delta, press.endMinutes - step);
    const start = clampToDay(wanted, config);
    const holds = isBetween(start, press.startMinutes, wanted) && press.endMinutes - start >= step;
    return holds ? { startMinutes: start } : null;
  }
  const wanted = Math.max(press.endMinutes + delta, press.startMinutes + step);
  const end = clampToDay(wanted, config);
  const holds = isBetween(end, press.endMinutes, wanted) && end - press.startMinutes >= step;
  return holds ? { endMinutes: end } : null;
}

/** The minute a sweep has reached, in the window: from 14:00, 100 px down at 80 px per hour → 915. */
export function sweepMinute(anchor: number, dy: number, config: TimetableConfig): number {
  return clampToDay(anchor + travelMinutes(dy, config), config);
}

/** The sweep's outline: from the earlier of anchor and reached minute, at least one step high. */
export function sweepOutline(anchor: number, current: number, config: TimetableConfig): Outline {
  const low = Math.min(anchor, current);
  const high = Math.max(anchor, current, low + config.timeResolution);
  return outlineOf({ startMinutes: low, endMinutes: high }, config);
}

/** The block a sweep asks for, never shorter than one step: 840 to 795 → 795 with 45 minutes. */
export function sweepRequest(anchor: number, current: number, step: number): CreateRequest {
  const low = Math.min(anchor, current);
  const high = Math.max(anchor, current);
  return { startMinutes: low, duration: Math.max(high - low, step) };
}

/**
 * The block a click without a sweep asks for. Where the track showed a preview, the preview on
 * the step with its own length; else the default length centred on the anchor, held in the
 * window: at 23:45 with 60 minutes in a window ending at 24:00 → 23:00 with 60 minutes.
 */
export function clickRequest(
  anchor: number,
  preview: AdaptivePreview | null,
  defaultDuration: number,
  config: TimetableConfig,
): CreateRequest {
  const step = config.timeResolution;
  if (preview) {
    return { startMinutes: snapToResolution(preview.start, step), duration: preview.duration };
  }
  const latest = 60 * config.endHour - defaultDuration;
  const start = clampToDay(snapToResolution(anchor - defaultDuration / 2, step), config);
  return {
    startMinutes: start > latest ? snapToResolution(latest, step) : start,
    duration: defaultDuration,
  };
}
