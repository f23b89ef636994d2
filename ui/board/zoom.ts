/** The board's zoom: the document's `pixelsPerHour`, shared by the toolbar and the wheel. */
import { getConfig, updateConfig } from '$core/timetableStore.svelte';

export const MIN_PIXELS_PER_HOUR = 40;
export const MAX_PIXELS_PER_HOUR = 200;
/** One press of "-" or "+", one notch of the wheel. */
export const ZOOM_STEP = 20;

/** `pixelsPerHour` brought into the zoom range: `clampZoom(300)` → 200. */
export function clampZoom(pixelsPerHour: number): number {
  return Math.min(MAX_PIXELS_PER_HOUR, Math.max(MIN_PIXELS_PER_HOUR, pixelsPerHour));
}

/** Writes the zoom into the document's configuration, clamped; a change counts as unsaved. */
export function zoomTo(pixelsPerHour: number): void {
  updateConfig({ pixelsPerHour: clampZoom(pixelsPerHour) });
}

/**
 * The zoom after one wheel turn with Ctrl held: a turn towards the user (positive `deltaY`)
 * zooms out, any other turn (a sideways one too) zooms in. `wheelZoom(75, 1)` → 55.
 */
export function wheelZoom(pixelsPerHour: number, deltaY: number): number {
  return clampZoom(deltaY > 0 ? pixelsPerHour - ZOOM_STEP : pixelsPerHour + ZOOM_STEP);
}

/** Zooms by a wheel turn when Ctrl is held; answers whether it did. */
export function zoomByWheel(event: Pick<WheelEvent, 'ctrlKey' | 'deltaY'>): boolean {
  if (!event.ctrlKey) return false;
  zoomTo(wheelZoom(getConfig().pixelsPerHour, event.deltaY));
  return true;
}
