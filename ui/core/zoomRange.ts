/** The range of the board's zoom, `pixelsPerHour`, that the zoom controls keep to. */
export const MIN_PIXELS_PER_HOUR = 40;
export const MAX_PIXELS_PER_HOUR = 200;

/** `pixelsPerHour` brought into the zoom range: `clampZoom(300)` → 200. */
export function clampZoom(pixelsPerHour: number): number {
  return Math.min(MAX_PIXELS_PER_HOUR, Math.max(MIN_PIXELS_PER_HOUR, pixelsPerHour));
}
