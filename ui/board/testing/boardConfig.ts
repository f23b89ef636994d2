import type { TimetableConfig } from '$core/timetableTypes';

/** The board of a new document: 80 px per hour from 12:00 to 24:00 on 15-minute steps. */
export const BOARD: TimetableConfig = {
  startHour: 12,
  endHour: 24,
  pixelsPerHour: 80,
  timeResolution: 15,
};
