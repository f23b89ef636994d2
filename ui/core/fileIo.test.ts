import { describe, expect, test } from 'vitest';
import { installFakeHost } from './testing/fakeHost';
import {
  decodeText,
  encodeText,
  fileNameOf,
  readJsonFile,
  readTextFile,
  serializeJson,
  writeJsonFile,
  writeTextFile,
} from './fileIo';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('text decoding and encoding', () => {
  const utf8Cases = [
    ['one byte-order mark dropped', [0xef, 0xbb, 0xbf, 0x61], 'a'],
    ['only one of two marks dropped', [0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf, 0x61], '\ufeffa'],
    ['a mark later in the text kept', [0x61, 0xef, 0xbb, 0xbf], 'a\ufeff'],
    ['multi-byte characters read', [0xc3, 0xbc, 0xf0, 0x9f, 0x8e, 0xb5], 'ü🎵'],
  ] as const;
  const malformed = [
    ['a malformed sequence', [0x61, 0xff, 0x62], 'a\ufffdb'],
    ['a cut-off sequence', [0x61, 0xc3], 'a\ufffd'],
  ] as const;

  test.each(['settings', 'document', 'csv'] as const)('a %s file reads UTF-8', (kind) => {
    for (const [, bytes, text] of utf8Cases) {
      expect(decodeText(new Uint8Array(bytes), kind)).toEqual({ text, encoding: 'UTF-8' });
    }
  });

  test.each(malformed)('the settings file reads %s as U+FFFD', (_, bytes, text) => {
    expect(decodeText(new Uint8Array(bytes), 'settings')).toEqual({ text, encoding: 'UTF-8' });
  });

  test.each(malformed)('a document with %s is refused', (_, bytes) => {
    expect(() => decodeText(new Uint8Array(bytes), 'document')).toThrow(
      'the file is not UTF-8 text, as a timetable document is',
    );
  });

  test.each([
    [
      'Windows-1252 when it is not UTF-8',
      [0x43, 0x72, 0xe8, 0x6d, 0x65, 0x80],
      'Crème€',
      'Windows-1252',
    ],
    ['UTF-8 with U+FFFD after a UTF-8 mark', [0xef, 0xbb, 0xbf, 0x61, 0xff], 'a\ufffd', 'UTF-8'],
    [
      'UTF-16LE after its mark',
      [0xff, 0xfe, 0x61, 0x00, 0xe8, 0x00, 0x3c, 0xd8, 0xb5, 0xdf],
      'aè🎵',
      'UTF-16LE',
    ],
    ['UTF-16BE after its mark', [0xfe, 0xff, 0x00, 0x61, 0x00, 0xe8], 'aè', 'UTF-16BE'],
  ])('a CSV file reads as %s', (_, bytes, text, encoding) => {
    expect(decodeText(new Uint8Array(bytes), 'csv')).toEqual({ text, encoding });
  });

  test('writes UTF-8 without a byte-order mark', () => {
    expect([...encodeText('aü')]).toEqual([0x61, 0xc3, 0xbc]);
  });
});

describe('serializeJson', () => {
  test('indents by two spaces with LF and no final line break; empty records stay on one line', () => {
    expect(serializeJson({ a: 1, b: { c: [true, null] }, d: {}, e: [] })).toBe(
      '{\n  "a": 1,\n  "b": {\n    "c": [\n      true,\n      null\n    ]\n  },\n  "d": {},\n  "e": []\n}',
    );
  });

  test.each([
    ['a double quote', '"', '"\\""'],
    ['a backslash, so a Windows path doubles each', 'C:\\Plans', '"C:\\\\Plans"'],
    ['the short control escapes', '\b\t\n\f\r', '"\\b\\t\\n\\f\\r"'],
    ['other controls in lower-case hex', '\u0001\u001f', '"\\u0001\\u001f"'],
    ['a slash, unescaped', 'a/b', '"a/b"'],
    ['non-ASCII characters, unescaped', 'é\u2028🎵\u007f', '"é\u2028🎵\u007f"'],
  ])('writes %s', (_, value, json) => {
    expect(serializeJson(value)).toBe(json);
  });

  test.each([
    [1, '1'],
    [0.1 + 0.2, '0.30000000000000004'],
    [-1.5, '-1.5'],
    [1e-7, '1e-7'],
    [NaN, 'null'],
    [Infinity, 'null'],
    [-Infinity, 'null'],
  ])('writes the number %d as %s', (value, json) => {
    expect(serializeJson(value)).toBe(json);
  });

  test('leaves out absent members', () => {
    expect(serializeJson({ a: undefined, b: 1 })).toBe('{\n  "b": 1\n}');
  });
});

describe('reading and writing files', () => {
  test('a value written and read back is equal; the bytes are the serialised text', async () => {
    const host = installFakeHost();
    host.directories.add('/d');
    const value = { title: 'Talk "A"', minutes: [540, 1530.5], meta: 'ü' };
    await writeJsonFile('/d/a.json', value);
    expect(host.text('/d/a.json')).toBe(serializeJson(value));
    expect(await readJsonFile('/d/a.json', 'document')).toEqual(value);
  });

  test('a text that is not JSON fails the read', async () => {
    const host = installFakeHost();
    host.files.set('/a.json', encodeText('{"a":'));
    await expect(readJsonFile('/a.json', 'document')).rejects.toThrow(SyntaxError);
  });

  test('any JSON value is accepted at the top', async () => {
    const host = installFakeHost();
    host.files.set('/a.json', encodeText('\ufeff 42 '));
    expect(await readJsonFile('/a.json', 'settings')).toBe(42);
  });

  test('writes of one path run one after the other, in call order', async () => {
    const host = installFakeHost();
    host.directories.add('/d');
    const release = host.hold('storeTextFile');
    const first = writeTextFile('/d/a.txt', 'first');
    const second = writeTextFile('/d/a.txt', 'second');
    const elsewhere = writeTextFile('/d/b.txt', 'other');
    await settle();
    expect(host.calls.map((call) => call.args.path)).toEqual(['/d/a.txt', '/d/b.txt']);
    release();
    await Promise.all([first, second, elsewhere]);
    expect(host.text('/d/a.txt')).toBe('second');
  });

  test('a failed write does not hold back the next write of the path', async () => {
    const host = installFakeHost();
    host.directories.add('/d');
    host.failOnce('storeTextFile', 'failed to write bytes to file at path: /d/a.txt');
    const failed = writeTextFile('/d/a.txt', 'x');
    const next = writeTextFile('/d/a.txt', 'y');
    await expect(failed).rejects.toMatch(/failed to write/);
    await next;
    expect(host.text('/d/a.txt')).toBe('y');
  });

  test('writes one after another each store exactly their own text', async () => {
    const host = installFakeHost();
    host.directories.add('/d');
    const texts = [
      'x'.repeat(1000),
      'short',
      'y'.repeat(1300),
      'ü'.repeat(2000),
      'é🎵'.repeat(700),
      '',
      'z'.repeat(100),
    ];
    for (const [n, text] of texts.entries()) {
      await writeTextFile(`/d/${n}.txt`, text);
      expect(host.text(`/d/${n}.txt`)).toBe(text);
    }
    for (const [n, text] of texts.entries()) expect(host.text(`/d/${n}.txt`)).toBe(text);
  });

  test('writes of two paths on their way at once keep their bytes apart', async () => {
    const host = installFakeHost();
    host.directories.add('/d');
    await writeTextFile('/d/warm.txt', 'w'.repeat(500));
    const release = host.hold('storeTextFile');
    const first = writeTextFile('/d/a.txt', 'a'.repeat(400));
    const second = writeTextFile('/d/b.txt', 'b'.repeat(300));
    await settle();
    release();
    await Promise.all([first, second]);
    expect(host.text('/d/a.txt')).toBe('a'.repeat(400));
    expect(host.text('/d/b.txt')).toBe('b'.repeat(300));
  });

  test('a failed write does not spoil the bytes of the next one', async () => {
    const host = installFakeHost();
    host.directories.add('/d');
    host.failOnce('storeTextFile', 'failed to write bytes to file at path: /d/a.txt');
    await expect(writeTextFile('/d/a.txt', 'q'.repeat(800))).rejects.toMatch(/failed/);
    const release = host.hold('storeTextFile');
    const held = writeTextFile('/d/a.txt', 'r'.repeat(700));
    const other = writeTextFile('/d/b.txt', 's'.repeat(600));
    await settle();
    release();
    await Promise.all([held, other]);
    expect(host.text('/d/a.txt')).toBe('r'.repeat(700));
    expect(host.text('/d/b.txt')).toBe('s'.repeat(600));
  });

  test('a read waits for the writes of its path asked for before it', async () => {
    const host = installFakeHost();
    host.directories.add('/d');
    host.files.set('/d/a.txt', encodeText('old'));
    const release = host.hold('storeTextFile');
    const write = writeTextFile('/d/a.txt', 'new');
    const read = readTextFile('/d/a.txt', 'settings');
    await settle();
    release();
    await write;
    expect(await read).toBe('new');
  });
});

describe('fileNameOf', () => {
  test.each([
    ['D:\\plans\\festival.json', 'festival.json'],
    ['/home/ana/plans/festival.json', 'festival.json'],
    ['C:\\mixed/plans\\summit.json', 'summit.json'],
    ['festival.json', 'festival.json'],
    ['/home/ana/plans/', '/home/ana/plans/'],
    ['D:\\', 'D:\\'],
  ])('%s is named %s', (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });
});
