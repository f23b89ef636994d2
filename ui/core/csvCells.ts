// How the CSV reader types a cell from its text. The rules are those the import's fallbacks and
// its time check rely on: truth values, decimal numbers below 2^53, dates with a time and a zone,
// the empty cell as null, and everything else as the text it is.

/** A cell's value as the reader types it: the empty cell is null, a missing cell undefined. */
export type CsvCell = string | number | boolean | Date | null | undefined;

const DECIMAL = /^\s*-?(\d+\.?|\.\d+|\d+\.\d+)([eE][-+]?\d+)?\s*$/;
const LARGEST_EXACT = 2 ** 53;

const DATE_TIME =
  /^(?<year>\d{4})-(?<month>\d{2})-(?<day>\d{2})T(?<hour>\d{2}):(?<minute>\d{2})(?::(?<second>\d{2})(?:\.(?<fraction>\d+))?)?(?:Z|(?<sign>[+-])(?<zoneHour>\d{2}):(?<zoneMinute>\d{2}))$/;

/** Milliseconds since 1970 of a UTC date and time; years below 100 are taken as they stand. */
function utcTime(year: number, month: number, day: number, ...time: number[]): number {
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  date.setUTCHours(time[0] ?? 0, time[1] ?? 0, time[2] ?? 0, time[3] ?? 0);
  return date.getTime();
}

function daysInMonth(year: number, month: number): number {
  return new Date(utcTime(year, month + 1, 0)).getUTCDate();
}

/**
 * The moment a date-and-time text names, or null when it names none: `2024-05-01T09:00Z` is a
 * moment, `2024-02-30T09:00Z` and `2024-19-39T10:00Z` are not. Built from the fields rather than
 * by the platform's date parser, which rolls some impossible dates over into the next month.
 */
function moment(text: string): Date | null {
  const fields = DATE_TIME.exec(text)?.groups;
  if (!fields) return null;
  const number = (name: string) => Number(fields[name] ?? 0);
  const [year, month, day] = [number('year'), number('month'), number('day')];
  const [hour, minute, second] = [number('hour'), number('minute'), number('second')];
  const [zoneHour, zoneMinute] = [number('zoneHour'), number('zoneMinute')];
  const exists =
    month >= 1 &&
    month <= 12 &&
    day >= 1 &&
    day <= daysInMonth(year, month) &&
    hour <= 23 &&
    minute <= 59 &&
    second <= 59 &&
    zoneHour <= 23 &&
    zoneMinute <= 59;
  if (!exists) return null;
  const milliseconds = Math.floor(Number(`0.${fields.fraction ?? '0'}`) * 1000);
  const offset = (fields.sign === '-' ? -1 : 1) * (zoneHour * 60 + zoneMinute) * 60_000;
  return new Date(utcTime(year, month, day, hour, minute, second, milliseconds) - offset);
}

/**
 * The typed value of a cell's text: `"TRUE"` → true, `" 007 "` → 7, `""` → null,
 * `"2024-05-01T09:00Z"` → a date, `"09:00"` and `"2024-19-39T10:00Z"` → the text unchanged.
 */
export function typeCell(text: string): CsvCell {
  if (text === 'true' || text === 'TRUE') return true;
  if (text === 'false' || text === 'FALSE') return false;
  if (text === '') return null;
  if (DECIMAL.test(text)) {
    const number = parseFloat(text);
    if (number > -LARGEST_EXACT && number < LARGEST_EXACT) return number;
  }
  return moment(text) ?? text;
}
