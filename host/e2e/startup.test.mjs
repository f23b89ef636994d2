import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runToEnd, shippedBinary } from './harness.mjs';

test('without a display the program reports the failure and exits with 101', async () => {
  const dataHome = await mkdtemp(join(tmpdir(), 'dayloom-e2e-'));
  try {
    const env = { PATH: process.env.PATH, HOME: process.env.HOME, XDG_DATA_HOME: dataHome };
    const { code, stderr } = await runToEnd(shippedBinary, env);
    assert.equal(code, 101);
    assert.match(stderr, /error while running the application: cannot open the display/);
  } finally {
    await rm(dataHome, { recursive: true, force: true });
  }
});
