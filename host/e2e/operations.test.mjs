import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, stat, writeFile, mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { startProgram } from './harness.mjs';

test('the file and path operations work from the page', async () => {
  const app = await startProgram();
  try {
    const directory = await app.invoke('host:pathService.resolveAppDataDirectory', {
      directory: 1,
    });
    assert.deepEqual(directory, {
      ok: true,
      value: join(app.dataHome, 'com.keswold.dayloom'),
    });
    const nested = join(directory.value, 'a', 'b');
    assert.deepEqual(await app.invoke('host:fileService.fileExists', { path: nested }), {
      ok: true,
      value: false,
    });
    assert.deepEqual(
      await app.invoke('host:fileService.makeDirectory', {
        path: nested,
        options: { recursive: true },
      }),
      { ok: true, value: null },
    );
    assert.equal((await stat(nested)).isDirectory(), true);
    assert.deepEqual(await app.invoke('host:fileService.fileExists', { path: nested }), {
      ok: true,
      value: true,
    });

    // Every byte value, and sequences that are not UTF-8, arrive exactly.
    const bytes = new Uint8Array([0xef, 0xbb, 0xbf, 0x7b, 0x00, 0xff, 0xc3, 0x28, 0x80, 0x7d]);
    const file = join(directory.value, 'config with space.json');
    const stored = await app.invoke('host:fileService.storeTextFile', bytes, {
      headers: { path: encodeURIComponent(file) },
    });
    assert.deepEqual(stored, { ok: true, value: null });
    assert.deepEqual([...(await readFile(file))], [...bytes]);

    const loaded = await app.invoke('host:fileService.loadTextFile', {
      path: file,
    });
    assert.deepEqual(loaded, { ok: true, value: { bytes: [...bytes] } });

    const missing = await app.invoke('host:fileService.storeTextFile', bytes, {
      headers: {
        path: encodeURIComponent(join(app.dataHome, 'no', 'such', 'x.json')),
      },
    });
    assert.equal(missing.ok, false);
    assert.match(
      missing.error,
      /^failed to open file at path: .* with error: No such file or directory$/,
    );
  } finally {
    await app.stop();
  }
});

test('a longer file replaced by a shorter text holds exactly the new bytes', async () => {
  const app = await startProgram();
  try {
    await mkdir(app.dataHome, { recursive: true });
    const file = join(app.dataHome, 'doc.json');
    await writeFile(file, 'x'.repeat(10000));
    const text = new TextEncoder().encode('{\n  "version": 1\n}');
    await app.invoke('host:fileService.storeTextFile', text, {
      headers: { path: encodeURIComponent(file) },
    });
    assert.equal(await readFile(file, 'utf8'), '{\n  "version": 1\n}');
  } finally {
    await app.stop();
  }
});

test('a document larger than a message reply travels both ways byte for byte', async () => {
  const app = await startProgram();
  try {
    await mkdir(app.dataHome, { recursive: true });
    const file = join(app.dataHome, 'large.json');
    const result = await app.runInPage(
      `const [file] = arguments;
       const bytes = new Uint8Array(300000).map((_, i) => (i * 7919) % 256);
       const headers = { path: encodeURIComponent(file) };
       await window.hostBridge.invokeHost('host:fileService.storeTextFile', bytes, { headers });
       const loaded = await window.hostBridge.invokeHost('host:fileService.loadTextFile', { path: file });
       return loaded.length === bytes.length && loaded.every((byte, i) => byte === bytes[i]);`,
      [file],
    );
    assert.equal(result, true);
    const written = await readFile(file);
    assert.equal(written.length, 300000);
    assert.equal(written[299999], (299999 * 7919) % 256);
  } finally {
    await app.stop();
  }
});

test('a body of several pieces arrives whole and in order', async () => {
  const app = await startProgram();
  try {
    await mkdir(app.dataHome, { recursive: true });
    const piece = 1024 * 1024;
    const sizes = [2 * piece, 2 * piece + 3];
    const files = sizes.map((size) => join(app.dataHome, `pieces-${size}.json`));
    const loadedIntact = await app.runInPage(
      `const [sizes, files] = arguments;
       const pattern = (size) => new Uint8Array(size).map((_, i) => (i * 7919 + (i >> 16)) % 256);
       const bridge = window.hostBridge;
       const results = [];
       for (const [n, size] of sizes.entries()) {
         const bytes = pattern(size);
         await bridge.invokeHost('host:fileService.storeTextFile', bytes, {
           headers: { path: encodeURIComponent(files[n]) },
         });
         const loaded = await bridge.invokeHost('host:fileService.loadTextFile', { path: files[n] });
         const expected = pattern(size);
         results.push(loaded.length === size && loaded.every((byte, i) => byte === expected[i]));
       }
       return results;`,
      [sizes, files],
    );
    assert.deepEqual(loadedIntact, [true, true]);
    for (const [n, size] of sizes.entries()) {
      const written = await readFile(files[n]);
      assert.equal(written.length, size);
      for (const at of [0, piece - 1, piece, 2 * piece - 1, size - 1]) {
        assert.equal(written[at], (at * 7919 + (at >> 16)) % 256, `byte ${at} of ${size}`);
      }
    }
  } finally {
    await app.stop();
  }
});

test('refused and unknown operations reject with texts that name them', async () => {
  const app = await startProgram();
  try {
    const refused = await app.invoke('host:windowService.setTitle', {
      label: 'main',
      value: 'x',
    });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /host:windowService\.setTitle/);
    const own = await app.invoke('fileExists', { path: '/' });
    assert.equal(own.ok, false);
    assert.match(own.error, /fileExists/);
    const link = await app.invoke('host:openerService.openExternalLink', {
      url: 'file:///etc/passwd',
    });
    assert.deepEqual(link, {
      ok: false,
      error: 'Not allowed to open url file:///etc/passwd',
    });
    const traversal = await app.invoke('host:fileService.loadTextFile', {
      path: '/tmp/../etc/passwd',
    });
    assert.deepEqual(traversal, {
      ok: false,
      error: 'cannot traverse directory, rewrite the path without the use of `../`',
    });
    const cut = await app.invoke('host:fileService.loadTextFile', {
      path: '/etc/hostname\u0000.json',
    });
    assert.deepEqual(cut, {
      ok: false,
      error: 'path must not contain a NUL character',
    });
    const noWindow = await app.invoke('host:windowService.queryMaximized', {
      label: 'other',
    });
    assert.deepEqual(noWindow, { ok: false, error: 'window not found' });
  } finally {
    await app.stop();
  }
});

test('answers may come back in another order than the calls', async () => {
  const app = await startProgram();
  try {
    const results = await app.runInPage(`
      const calls = [];
      for (let i = 0; i < 50; i++) {
        calls.push(window.hostBridge.invokeHost('host:fileService.fileExists', { path: i % 2 ? '/' : '/nowhere' }));
      }
      return Promise.all(calls);`);
    assert.deepEqual(
      results,
      Array.from({ length: 50 }, (_, i) => i % 2 === 1),
    );
  } finally {
    await app.stop();
  }
});
