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

/** Replaces a file's whole content by the text, created when missing. */
export function writeTextFile(path: string, text: string): Promise<void> {
  const bytes = encodeText(text);
  return inPathOrder(path, () => invokeHost('storeTextFile', { path, bytes }));
}

/** Reads a file and parses its text as JSON; any JSON value is accepted at the top. */
export async function readJsonFile(path: string): Promise<unknown> {
  return JSON.parse(await readTextFile(path)) as unknown;
}

/** Writes a value in the file form of `serializeJson`, taken at the moment of the call. */
export function writeJsonFile(path: string, value: unknown): Promise<void> {
  return writeTextFile(path, serializeJson(value));
}
