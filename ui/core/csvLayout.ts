// What a CSV text says of its own layout before the reader splits it into records. The reader
// takes one record separator for the whole text, guessed from its start, so a file whose lines
// end in CR LF, LF and CR alike (pieced together from several tools, or cut just after a CR) lost
// records into each other's cells. And Excel may begin a file with a line `sep=;` that names the
// delimiter; the reader took it for the header.

/** The delimiters the reader guesses among, in the order it tries them. */
export const GUESSED_DELIMITERS: readonly string[] = [',', '\t', '|', ';', '\u001e', '\u001f'];

/** The text the reader is to split, its record separator and, when the file names it, its delimiter. */
export interface CsvLayout {
  text: string;
  newline: '\n' | '\r' | '\r\n';
  delimiter?: string;
}

const DELIMITER_LINE = /^\ufeff?sep=([^\r\n"])(?:\r\n|\n|\r|$)/;

function count(text: string, piece: string): number {
  let found = 0;
  for (let at = text.indexOf(piece); at !== -1; at = text.indexOf(piece, at + piece.length)) {
    found++;
  }
  return found;
}

/** Whether the character at `index` is white space that may stand between a closing quote and what ends the field. */
function isSpaceAt(text: string, index: number, delimiters: readonly string[]): boolean {
  const character = text[index] ?? '';
  return (
    character !== '\r' &&
    character !== '\n' &&
    !delimiters.includes(character) &&
    character.trim() === ''
  );
}

/**
 * The text with every line break outside a quoted field made an LF; those inside stay as they
 * are. A quoted field is the reader's: it begins with a double quote at the start of a field
 * (after any of the delimiters, since which one the file uses is not known yet) and runs to a
 * double quote that is not doubled and is followed, past any spaces, by a delimiter, a line break
 * or the end. `withLineFeeds('a\r\n"b\rc"\rd', [','])` → 'a\n"b\rc"\nd'.
 */
export function withLineFeeds(text: string, delimiters: readonly string[]): string {
  const pieces: string[] = [];
  let copiedTo = 0;
  let quoted = false;
  let fieldStart = true;
  for (let i = text.startsWith('\ufeff') ? 1 : 0; i < text.length; i++) {
    const character = text[i] as string;
    if (quoted) {
      if (character !== '"') continue;
      if (text[i + 1] === '"') {
        i++;
        continue;
      }
      let next = i + 1;
      while (next < text.length && isSpaceAt(text, next, delimiters)) next++;
      const after = text[next];
      quoted = !(
        after === undefined ||
        after === '\r' ||
        after === '\n' ||
        delimiters.includes(after)
      );
    } else if (character === '\r') {
      pieces.push(text.slice(copiedTo, i));
      if (text[i + 1] !== '\n') pieces.push('\n');
      copiedTo = i + 1;
      fieldStart = true;
    } else if (character === '\n' || delimiters.includes(character)) {
      fieldStart = true;
    } else {
      quoted = fieldStart && character === '"';
      fieldStart = false;
    }
  }
  if (copiedTo === 0) return text;
  pieces.push(text.slice(copiedTo));
  return pieces.join('');
}

/**
 * How the reader is to split a CSV text. A first line `sep=;` names the delimiter and is left
 * out. A text whose lines all end alike keeps them; one that mixes CR LF, LF and CR has every
 * line break outside quotes made an LF, so each line is one record:
 * `csvLayout('sep=;\na;b')` → text 'a;b', newline LF, delimiter ';'.
 */
export function csvLayout(file: string): CsvLayout {
  const named = DELIMITER_LINE.exec(file);
  const text = named ? file.slice(named[0].length) : file;
  const delimiter = named?.[1];
  const layout = (body: string, newline: CsvLayout['newline']): CsvLayout =>
    delimiter === undefined ? { text: body, newline } : { text: body, newline, delimiter };
  const returns = count(text, '\r');
  const feeds = count(text, '\n');
  if (returns === 0) return layout(text, '\n');
  if (feeds === 0) return layout(text, '\r');
  if (returns === feeds && count(text, '\r\n') === returns) return layout(text, '\r\n');
  return layout(
    withLineFeeds(text, delimiter === undefined ? GUESSED_DELIMITERS : [delimiter]),
    '\n',
  );
}
