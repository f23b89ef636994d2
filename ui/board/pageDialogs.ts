/**
 * The rules of the timetable page's name dialogs: what they propose and which names they
 * refuse. A refused name disables the confirm button and makes Enter do nothing.
 */

/** The name "Add Day" proposes: `proposedDayName(['Day 1'])` → "Day 2". */
export function proposedDayName(days: readonly string[]): string {
  return `Day ${days.length + 1}`;
}

/** "Add Track" refuses a name of white space only; two tracks may share a name. */
export function trackNameRefused(name: string): boolean {
  return name.trim() === '';
}

/** "Add Day" refuses an empty name and the name of an existing day. */
export function newDayNameRefused(name: string, days: readonly string[]): boolean {
  const trimmed = name.trim();
  return trimmed === '' || days.includes(trimmed);
}

/** "Rename Day" also refuses the day's own name, spaces around it or not. */
export function dayRenameRefused(name: string, day: string, days: readonly string[]): boolean {
  return name.trim() === day || newDayNameRefused(name, days);
}
