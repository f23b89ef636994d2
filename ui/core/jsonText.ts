// Reading the JSON text of a file the user names. Values this program does not know are kept
// and written back by the next save, and writing walks a value once per level of nesting while
// each line is indented by two spaces per level: a value nested 100,000 levels deep overflows
// the writer's stack at every save, and one of 10,000 levels makes a 21 KB file 200 MB. So the
// depth is bounded before the text is parsed, by a scan that keeps a count rather than a stack.

/**
 * The deepest nesting read. A document needs five levels (the document, `tracks`, a track, its
 * `dayConfigs`, one day's entry) and the settings file three; the rest is headroom for the
 * values of other programs that such files may carry.
 */
export const MAX_JSON_DEPTH = 64;

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const OPEN_LIST = 0x5b;
const CLOSE_LIST = 0x5d;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;

/** Whether the quote at `index` is escaped: preceded by an odd number of backslashes. */
function isEscaped(text: string, index: number): boolean {
  let start = index;
  while (start > 0 && text.charCodeAt(start - 1) === BACKSLASH) start--;
  return (index - start) % 2 === 1;
}

/**
 * Where a JSON text opens its object or list number `MAX_JSON_DEPTH + 1` inside the others, or
 * -1 when it nests no deeper: `deepNestingAt('[[1]]')` → -1. Brackets inside strings do not
 * count; a string is skipped whole, so a long title costs one search for its closing quote.
 * For a text that is not JSON the answer may be wrong, and the parse then refuses the text.
 */
export function deepNestingAt(text: string): number {
  let depth = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code === QUOTE) {
      let end = text.indexOf('"', i + 1);
      while (end !== -1 && isEscaped(text, end)) end = text.indexOf('"', end + 1);
      if (end === -1) return -1;
      i = end;
    } else if (code === OPEN_LIST || code === OPEN_OBJECT) {
      if (++depth > MAX_JSON_DEPTH) return i;
    } else if (code === CLOSE_LIST || code === CLOSE_OBJECT) {
      depth--;
    }
  }
  return -1;
}

/**
 * The value of a JSON text; throws on a text that is not JSON and on one nested deeper than
 * `MAX_JSON_DEPTH`: `parseJsonText('{"a":[1]}')` → { a: [1] }.
 */
export function parseJsonText(text: string): unknown {
  const deep = deepNestingAt(text);
  if (deep !== -1) {
    throw new Error(
      `objects and lists should nest at most ${MAX_JSON_DEPTH} levels deep, found level ${MAX_JSON_DEPTH + 1} at character ${deep}`,
    );
  }
  return JSON.parse(text) as unknown;
}
