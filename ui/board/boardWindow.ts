// The windows the board draws: the board window handed in, and each track's window within it.

import { MAX_END_HOUR, trackConfig } from '$core/timeUtils';
import type { TimetableConfig, Track } from '$core/timetableTypes';

/**
 * The earliest hour the board draws. Every drawn hour costs a marker and a grid line per track,
 * so a document written by hand with huge negative hours must not freeze the page any more than
 * one with huge positive ones; a week before the day mirrors the latest end.
 */
export const MIN_START_HOUR = -MAX_END_HOUR;

function clampHour(hour: number): number {
  return Math.min(MAX_END_HOUR, Math.max(MIN_START_HOUR, hour));
}

/**
 * The board window as drawn: the configuration handed in, with its hours held between
 * `MIN_START_HOUR` and `MAX_END_HOUR`; the same record when they already are. The document keeps
 * its hours; only what is drawn and where a gesture may reach stops there.
 */
export function drawnBoardConfig(config: TimetableConfig): TimetableConfig {
  const startHour = clampHour(config.startHour);
  const endHour = clampHour(config.endHour);
  if (startHour === config.startHour && endHour === config.endHour) return config;
  return { ...config, startHour, endHour };
}

/**
 * A track's window on the board for a day (`trackConfig`), held inside the drawn board window so
 * that a track reaching past it is drawn only as far as the board.
 */
export function drawnTrackConfig(
  track: Track,
  board: TimetableConfig,
  day: string | null,
): TimetableConfig {
  const config = trackConfig(track, board, day ?? '');
  const low = Math.min(board.startHour, board.endHour);
  const high = Math.max(board.startHour, board.endHour);
  const startHour = Math.min(high, Math.max(low, config.startHour));
  const endHour = Math.min(high, Math.max(low, config.endHour));
  if (startHour === config.startHour && endHour === config.endHour) return config;
  return { ...config, startHour, endHour };
}

/**
 * The tracks' windows keyed by track id, keeping the previous record of a track whose window is
 * the same on the same board, so that its column has nothing to redraw.
 */
export function trackConfigs(
  tracks: readonly Track[],
  board: TimetableConfig,
  day: string | null,
  previous: ReadonlyMap<string, TimetableConfig>,
): Map<string, TimetableConfig> {
  const configs = new Map<string, TimetableConfig>();
  for (const track of tracks) {
    const config = drawnTrackConfig(track, board, day);
    const before = previous.get(track.id);
    const same =
      before !== undefined &&
      before.startHour === config.startHour &&
      before.endHour === config.endHour &&
      before.pixelsPerHour === board.pixelsPerHour &&
      before.timeResolution === board.timeResolution;
    configs.set(track.id, same ? before : config);
  }
  return configs;
}
