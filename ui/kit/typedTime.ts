// Times of day as people type them. A field that asks for a time takes "1530", "15.30", "930",
// "15" or "3:30 pm" as readily as "15:30", and shows what it read in 24-hour HH:MM form.

const DAY_MINUTES = 1440;

// Hours with an optional two-digit minute part after a colon or a point: "9", "09:30", "15.00".
const SEPARATED = /^(\d{1,2})(?:[:.](\d{2}))?$/;
// Digits alone, the last two the minutes: "930", "0930", "1530".
const RUN_OF_DIGITS = /^(\d{1,2})(\d{2})$/;
const MERIDIEM = /^(.*?)\s*([ap])\.?m\.?$/;

function clockParts(text: string): [number, number] | null {
  const match = SEPARATED.exec(text) ?? RUN_OF_DIGITS.exec(text);
  if (!match) return null;
  return [Number(match[1]), Number(match[2] ?? '0')];
}

/**
 * Minutes from midnight of a typed time, or null when it reads as none:
 * `readTypedTime("1500") → 900`, `readTypedTime("3:30 pm") → 930`, `readTypedTime("12am") → 0`,
 * `readTypedTime("24:00") → 0`, `readTypedTime("9:5") → null`.
 */
export function readTypedTime(text: string): number | null {
  const lower = text.trim().toLowerCase();
  const meridiem = MERIDIEM.exec(lower);
  const parts = clockParts(meridiem ? (meridiem[1] ?? '') : lower);
  if (!parts) return null;
  const [typedHours, minutes] = parts;
  let hours = typedHours;
  if (minutes > 59) return null;
  if (meridiem) {
    // On a 12-hour clock 12 is the first hour of its half of the day.
    if (hours < 1 || hours > 12) return null;
    hours = (hours % 12) + (meridiem[2] === 'p' ? 12 : 0);
  } else if (hours > 24 || (hours === 24 && minutes > 0)) {
    return null;
  }
  return (hours * 60 + minutes) % DAY_MINUTES;
}

function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}

/** The 24-hour text of minutes within a day: `clockText(570) → "09:30"`. */
export function clockText(minutes: number): string {
  return `${twoDigits(Math.floor(minutes / 60))}:${twoDigits(minutes % 60)}`;
}

/** What a field shows once it has read its text: `tidyTypedTime("930") → "09:30"`, else null. */
export function tidyTypedTime(text: string): string | null {
  const minutes = readTypedTime(text);
  return minutes === null ? null : clockText(minutes);
}

/**
 * The time one step up (+1) or down (-1) from a typed one, onto the next multiple of the step and
 * round the clock: `stepTypedTime("09:05", 1, 15) → "09:15"`, `stepTypedTime("00:00", -1, 15) →
 * "23:45"`; null when the text reads as no time.
 */
export function stepTypedTime(text: string, direction: 1 | -1, step: number): string | null {
  const minutes = readTypedTime(text);
  if (minutes === null) return null;
  const onStep =
    direction === 1 ? Math.floor(minutes / step + 1) * step : Math.ceil(minutes / step - 1) * step;
  return clockText((onStep + DAY_MINUTES) % DAY_MINUTES);
}
