import { invokeHost } from './hostClient';

// Without `ignoreBOM` the decoder drops one leading byte-order mark, and without `fatal` it
// turns every malformed sequence into U+FFFD: exactly the reading rule of the program's files.
const utf8Decoder = new TextDecoder('utf-8');
const utf8Encoder = new TextEncoder();

/** Text of UTF-8 bytes: `decodeText([0xef,0xbb,0xbf,0x61])` → "a". */
export function decodeText(bytes: Uint8Array): string {
  return utf8Decoder.decode(bytes);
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

/** Reads a whole text file through the host. */
export function readTextFile(path: string): Promise<string> {
  return inPathOrder(path, async () => decodeText(await invokeHost('loadTextFile', { path })));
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

/** Reads a file and parses its text as JSON; any JSON value is accepted at the top. */
export async function readJsonFile(path: string): Promise<unknown> {
  return JSON.parse(await readTextFile(path)) as unknown;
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
