import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, test, vi } from 'vitest';
import {
  bytesFromAnswer,
  HOST_OPERATIONS,
  hostOperationName,
  invokeHost,
  logFailure,
} from './hostClient';
import { installFakeHost } from './testing/fakeHost';

const HEADER = new URL(
  '../../host/context/include/dayloom/context/operation_names.hpp',
  import.meta.url,
);

/** The full names that the host's header fixes, by operation. */
function hostNames(): Map<string, string> {
  const text = readFileSync(HEADER, 'utf8');
  const names = new Map<string, string>();
  for (const [, operation, name] of text.matchAll(/(\w+)\s*=\s*"(host:[^"]+)"/g)) {
    names.set(operation!, name!);
  }
  return names;
}

afterEach(() => vi.restoreAllMocks());

describe('hostOperationName', () => {
  test('covers the operations that the pages use', () => {
    expect(HOST_OPERATIONS).toHaveLength(24);
  });

  test.each(HOST_OPERATIONS)('%s is the name the host knows it by', (operation) => {
    expect(hostOperationName(operation)).toBe(hostNames().get(operation));
  });
});

describe('invokeHost', () => {
  test('sends a write as raw bytes with the percent-encoded path beside them', async () => {
    const host = installFakeHost();
    host.directories.add('/tmp/a b');
    const bytes = new Uint8Array([0xff, 0x00, 0x41]);
    await invokeHost('storeTextFile', { path: '/tmp/a b/ü%.json', bytes });
    expect(host.files.get('/tmp/a b/ü%.json')).toEqual(bytes);
  });

  test('rejects with the host error text', async () => {
    const host = installFakeHost();
    host.fail('fileExists', 'host:fileService.fileExists not allowed');
    await expect(invokeHost('fileExists', { path: '/x' })).rejects.toBe(
      'host:fileService.fileExists not allowed',
    );
  });

  test('rejects when the page has no host', async () => {
    globalThis.hostBridge = undefined;
    await expect(invokeHost('fileExists', { path: '/x' })).rejects.toThrow(/host bridge/);
  });
});

test('a file read answers its bytes', () => {
  expect(bytesFromAnswer(new Uint8Array([1, 2]))).toEqual(new Uint8Array([1, 2]));
});

test.each([['text'], [[1, 2]], [null]])('an answer of %j is no file content', (answer) => {
  expect(() => bytesFromAnswer(answer)).toThrow(/other than bytes/);
});

test('logFailure writes the prefix and the error text', () => {
  const error = vi.spyOn(console, 'error').mockImplementation(() => {});
  logFailure('Failed to save JSON:', 'missing file path');
  logFailure('Failed to load JSON:', new SyntaxError('Unexpected end of JSON input'));
  expect(error.mock.calls).toEqual([
    ['Failed to save JSON:', 'missing file path'],
    ['Failed to load JSON:', 'Unexpected end of JSON input'],
  ]);
});
