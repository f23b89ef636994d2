/** The board's zoom: the document's `pixelsPerHour`, shared by the toolbar and the wheel. */
import { getConfig, updateConfig } from '$core/timetableStore.svelte';
import { clampZoom } from '$core/zoomRange';

export { MAX_PIXELS_PER_HOUR, MIN_PIXELS_PER_HOUR } from '$core/zoomRange';

/** One press of "-" or "+", one notch of the wheel. */
export const ZOOM_STEP = 20;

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
