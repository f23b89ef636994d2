/**
 * Checks a parsed document file against the types of a timetable document before any of it is
 * loaded, so that a wrong file is refused as a whole instead of being half applied. Only values
 * that later work could not take are refused: a field that may be left out may also be null,
 * which reads as not set, and fields this program does not know are never looked at.
 */

type Problem = string | null;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function describe(value: unknown): string {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'a list';
  if (typeof value === 'object') return 'an object';
  // JSON.stringify would name 1e999 null.
  return `the ${typeof value} ${typeof value === 'number' ? String(value) : JSON.stringify(value)}`;
}

function isUnset(value: unknown): value is null | undefined {
  return value === undefined || value === null;
}

type FieldType = 'text' | 'number' | 'finite number';

/** A record's typed fields: key, type, and whether the field must hold a value of the type. */
type Fields = readonly (readonly [key: string, type: FieldType, required: boolean])[];

const TYPE_OF: Record<Exclude<FieldType, 'finite number'>, string> = {
  text: 'string',
  number: 'number',
};

function isOfType(value: unknown, type: FieldType): boolean {
  return type === 'finite number' ? Number.isFinite(value) : typeof value === TYPE_OF[type];
}

// Runs for every block of a document, so it is a plain indexed loop without destructuring.
function fieldsProblem(record: Record<string, unknown>, where: string, fields: Fields): Problem {
  for (let i = 0; i < fields.length; i++) {
    const field = fields[i]!;
    const key = field[0];
    const type = field[1];
    const value = record[key];
    if (isOfType(value, type) || (isUnset(value) && !field[2])) continue;
    const found = value === undefined ? 'missing' : describe(value);
    return `${where}.${key} should be a ${type}, found ${found}`;
  }
  return null;
}

const CONFIG_FIELDS = [
  ['startHour', 'number', false],
  ['endHour', 'number', false],
  ['timeResolution', 'number', false],
  ['pixelsPerHour', 'number', false],
] as const;

const TRACK_FIELDS = [
  ['id', 'text', true],
  ['name', 'text', true],
  ['order', 'number', false],
  ['startHour', 'number', false],
  ['endHour', 'number', false],
] as const;

const HOUR_FIELDS = [
  ['startHour', 'number', false],
  ['endHour', 'number', false],
] as const;

const BLOCK_FIELDS = [
  ['id', 'text', true],
  ['trackId', 'text', true],
  ['title', 'text', true],
  // A time of 1e999 would be drawn as "NaN:NaN" and saved as null, which no open then takes.
  ['startMinutes', 'finite number', true],
  ['endMinutes', 'finite number', true],
  ['status', 'text', false],
  ['meta', 'text', false],
] as const;

function trackProblem(track: unknown, where: string): Problem {
  if (!isRecord(track)) return `${where} should be a track object, found ${describe(track)}`;
  const problem = fieldsProblem(track, where, TRACK_FIELDS);
  if (problem || isUnset(track.dayConfigs)) return problem;
  if (!isRecord(track.dayConfigs)) {
    return `${where}.dayConfigs should be an object, found ${describe(track.dayConfigs)}`;
  }
  for (const [day, entry] of Object.entries(track.dayConfigs)) {
    const at = `${where}.dayConfigs[${JSON.stringify(day)}]`;
    if (entry === null) continue;
    if (!isRecord(entry)) return `${at} should be an object, found ${describe(entry)}`;
    const entryProblem = fieldsProblem(entry, at, HOUR_FIELDS);
    if (entryProblem) return entryProblem;
  }
  return null;
}

function blockProblem(block: unknown, where: string): Problem {
  if (!isRecord(block)) return `${where} should be a block object, found ${describe(block)}`;
  const problem = fieldsProblem(block, where, BLOCK_FIELDS);
  if (problem) return problem;
  // An absent, null or empty day is read as the first day.
  if (isUnset(block.day) || typeof block.day === 'string') return null;
  return `${where}.day should be a text, found ${describe(block.day)}`;
}

function listProblem(
  list: unknown,
  name: string,
  itemProblem: (item: unknown, where: string) => Problem,
): Problem {
  // A part that is absent or null keeps what the program holds.
  if (isUnset(list)) return null;
  if (!Array.isArray(list)) return `${name} should be a list, found ${describe(list)}`;
  for (let i = 0; i < list.length; i++) {
    const problem = itemProblem(list[i], `${name}[${i}]`);
    if (problem) return problem;
  }
  return null;
}

function dayProblem(day: unknown, where: string): Problem {
  return typeof day === 'string' ? null : `${where} should be a text, found ${describe(day)}`;
}

/**
 * What is wrong with a parsed document file, or null when it can be loaded:
 * `documentProblem({ tracks: 3 })` → "tracks should be a list, found the number 3".
 */
export function documentProblem(document: unknown): Problem {
  if (!isRecord(document)) {
    return `a timetable document should be an object, found ${describe(document)}`;
  }
  const { config, currentDay } = document;
  if (!isUnset(config)) {
    if (!isRecord(config)) return `config should be an object, found ${describe(config)}`;
    const problem = fieldsProblem(config, 'config', CONFIG_FIELDS);
    if (problem) return problem;
  }
  return (
    listProblem(document.tracks, 'tracks', trackProblem) ??
    listProblem(document.blocks, 'blocks', blockProblem) ??
    listProblem(document.days, 'days', dayProblem) ??
    (isUnset(currentDay) || typeof currentDay === 'string'
      ? null
      : `currentDay should be a text, found ${describe(currentDay)}`)
  );
}
