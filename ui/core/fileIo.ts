import { invokeHost } from './hostClient';
import { parseJsonText } from './jsonText';

/**
 * The kinds of text file the program reads, each with its own rule for turning bytes into text:
 * - `settings`, which only this program writes: UTF-8, one leading byte-order mark dropped and
 *   every malformed sequence read as U+FFFD;
 * - `document`: UTF-8 as for the settings, but bytes that are not UTF-8 are refused, since a
 *   document read with U+FFFD in place of its characters would be saved back without them;
 * - `csv`, which spreadsheets write too: UTF-16 when a byte-order mark says so (Excel's "Unicode
 *   Text"), UTF-8 when it has a UTF-8 mark or its bytes are UTF-8, else Windows-1252 (Excel's
 *   "CSV (Comma delimited)"), in which every byte is a character.
 */
export type TextFileKind = 'settings' | 'document' | 'csv';

export type TextEncoding = 'UTF-8' | 'UTF-16LE' | 'UTF-16BE' | 'Windows-1252';

/** A file's text and the encoding it was read in. */
export interface DecodedText {
  text: string;
  encoding: TextEncoding;
}

// Without `ignoreBOM` each decoder drops one leading byte-order mark of its encoding; without
// `fatal` it turns every malformed sequence into U+FFFD.
const utf8Decoder = new TextDecoder('utf-8');
const strictUtf8Decoder = new TextDecoder('utf-8', { fatal: true });
const utf8Encoder = new TextEncoder();

function startsWith(bytes: Uint8Array, ...mark: number[]): boolean {
  return mark.every((byte, i) => bytes[i] === byte);
}

/** The UTF-8 text of the bytes, or null when they are not UTF-8. */
function strictUtf8(bytes: Uint8Array): string | null {
  try {
    return strictUtf8Decoder.decode(bytes);
  } catch {
    return null;
  }
}

// Windows-1252 is ISO 8859-1 but for the bytes 0x80 to 0x9F, which hold typographic characters;
// the five it leaves out read as the C1 controls of their number, as web browsers read them. The
// table is kept here because some platforms' decoders read those bytes as ISO 8859-1 does.
const WINDOWS_1252_HIGH =
  '\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f' +
  '\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178';

/** The Windows-1252 text of the bytes: `windows1252([0x43, 0xe8, 0x80])` → "Cè€". */
function windows1252(bytes: Uint8Array): string {
  const units = new Uint16Array(bytes.length);
  for (let i = 0; i < bytes.length; i++) {
    const byte = bytes[i] as number;
    units[i] = byte >= 0x80 && byte < 0xa0 ? WINDOWS_1252_HIGH.charCodeAt(byte - 0x80) : byte;
  }
  const pieces: string[] = [];
  // A call takes its arguments on the stack, so the units go in pieces.
  for (let at = 0; at < units.length; at += 0x2000) {
    pieces.push(String.fromCharCode(...units.subarray(at, at + 0x2000)));
  }
  return pieces.join('');
}

function spreadsheetText(bytes: Uint8Array): DecodedText {
  if (startsWith(bytes, 0xff, 0xfe)) {
    return { text: new TextDecoder('utf-16le').decode(bytes), encoding: 'UTF-16LE' };
  }
  if (startsWith(bytes, 0xfe, 0xff)) {
    return { text: new TextDecoder('utf-16be').decode(bytes), encoding: 'UTF-16BE' };
  }
  if (startsWith(bytes, 0xef, 0xbb, 0xbf)) {
    return { text: utf8Decoder.decode(bytes), encoding: 'UTF-8' };
  }
  const text = strictUtf8(bytes);
  if (text !== null) return { text, encoding: 'UTF-8' };
  return { text: windows1252(bytes), encoding: 'Windows-1252' };
}

/**
 * The text of a file's bytes by the rule of its kind (see `TextFileKind`); throws for a document
 * that is not UTF-8. `decodeText([0xef,0xbb,0xbf,0x61], 'document')` → "a" in UTF-8,
 * `decodeText([0x43,0x72,0xe8,0x6d,0x65], 'csv')` → "Crème" in Windows-1252.
 */
export function decodeText(bytes: Uint8Array, kind: TextFileKind): DecodedText {
  switch (kind) {
    case 'settings':
      return { text: utf8Decoder.decode(bytes), encoding: 'UTF-8' };
    case 'document': {
      const text = strictUtf8(bytes);
      if (text === null) throw new Error('the file is not UTF-8 text, as a timetable document is');
      return { text, encoding: 'UTF-8' };
    }
    case 'csv':
      return spreadsheetText(bytes);
  }
}

/** UTF-8 bytes of a text, without a byte-order mark. */
export function encodeText(text: string): Uint8Array {
  return utf8Encoder.encode(text);
}

/**
 * The last part of a path, after the final slash or backslash, or the whole path when that part
 * is empty: `fileNameOf('D:\\plans\\festival.json')` → "festival.json".
 */
export function fileNameOf(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  return name === '' ? path : name;
}

/**
 * The file form of a JSON value: two-space indentation, LF line breaks, no final line break,
 * shortest numbers, non-finite numbers as null and only the escapes JSON requires; absent
 * (undefined) members are left out. `serializeJson({ a: [] })` → '{\n  "a": []\n}'.
 */
export function serializeJson(value: unknown): string {
  return JSON.stringify(value, null, 2);
}

// Calls on one path run one after the other, in the order they were made, so two writes of
// one file never overlap and a read sees every write asked for before it.
const pathQueues = new Map<string, Promise<void>>();

function inPathOrder<T>(path: string, job: () => Promise<T>): Promise<T> {
  const previous = pathQueues.get(path) ?? Promise.resolve();
  const result = previous.then(job);
  const done = result.then(
    () => undefined,
    () => undefined,
  );
  pathQueues.set(path, done);
  void done.then(() => {
    if (pathQueues.get(path) === done) pathQueues.delete(path);
  });
  return result;
}

/**
 * Reads a whole text file through the host, by the rule of its kind. A CSV file that is not
 * UTF-8 is read as Windows-1252, which any bytes are, so that is noted on the console.
 */
export function readTextFile(path: string, kind: TextFileKind): Promise<string> {
  return inPathOrder(path, async () => {
    const { text, encoding } = decodeText(await invokeHost('loadTextFile', { path }), kind);
    if (encoding === 'Windows-1252') console.warn('Read as Windows-1252, not being UTF-8:', path);
    return text;
  });
}

// Encoding into memory that the page has written before takes a fraction of the time that
// fresh memory takes, whose first touch costs more than the encoding itself. A document is saved
// again and again, so its UTF-8 goes into a kept buffer, lent to one write at a time: the host
// channel reads the bytes while the call is on its way. The buffer has room to grow; one that
// would hold more than KEPT_BYTES_LIMIT is not kept.
const KEPT_BYTES_LIMIT = 32 * 1024 * 1024;
let keptBytes: Uint8Array | null = null;

function keep(buffer: Uint8Array): void {
  if (buffer.length > KEPT_BYTES_LIMIT) return;
  if (!keptBytes || keptBytes.length < buffer.length) keptBytes = buffer;
}

/** The UTF-8 of a text for one write, and the release of its memory once the write settled. */
function encodeForWrite(text: string): { bytes: Uint8Array; release: () => void } {
  let buffer = keptBytes;
  keptBytes = null;
  if (!buffer || buffer.length < text.length) {
    if (buffer) keep(buffer);
    // Room for a quarter more, so that a document that grows a little still fits.
    buffer = new Uint8Array(text.length + (text.length >> 2) + 64);
  }
  const { read, written } = utf8Encoder.encodeInto(text, buffer);
  const lent = buffer;
  if (read === text.length) return { bytes: lent.subarray(0, written), release: () => keep(lent) };
  // Mostly characters beyond ASCII: the text's UTF-8 is longer than the room.
  keep(lent);
  const bytes = encodeText(text);
  return { bytes, release: () => keep(bytes) };
}

/**
 * Replaces a file's whole content by the text, created when missing. With `expectedIdentity`
 * the host writes only while the file holds that identity, and answers the identity it wrote
 * (see `storeTextFile`); without it, the answer is null.
 */
function storeText(path: string, text: string, expectedIdentity?: string): Promise<string | null> {
  return inPathOrder(path, async () => {
    const { bytes, release } = encodeForWrite(text);
    try {
      return await invokeHost('storeTextFile', { path, bytes, expectedIdentity });
    } finally {
      release();
    }
  });
}

/** Replaces a file's whole content by the text, created when missing. */
export async function writeTextFile(path: string, text: string): Promise<void> {
  await storeText(path, text);
}

/**
 * Reads a file and parses its text as JSON; any JSON value is accepted at the top, nested no
 * deeper than `MAX_JSON_DEPTH`.
 */
export async function readJsonFile(path: string, kind: 'settings' | 'document'): Promise<unknown> {
  return parseJsonText(await readTextFile(path, kind));
}

/**
 * Writes a value in the file form of `serializeJson`, taken at the moment of the call; with
 * `expectedIdentity`, as `storeText` tells.
 */
export function writeJsonFile(
  path: string,
  value: unknown,
  expectedIdentity?: string,
): Promise<string | null> {
  return storeText(path, serializeJson(value), expectedIdentity);
}
