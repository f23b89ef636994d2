// The shipped program has no developer tools: WebKit's remote inspector, which would let any
// script run in the page and call every host operation, stays closed whatever the environment
// asks for.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { promisify } from 'node:util';
import { shippedBinary } from './harness.mjs';

const run = promisify(execFile);

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

async function windowShownBy(pid, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      await run('xdotool', [
        'search',
        '--onlyvisible',
        '--pid',
        String(pid),
        '--name',
        '^Dayloom$',
      ]);
      return;
    } catch {
      // no such window yet
    }
    if (Date.now() > deadline) throw new Error('the program showed no window');
    await delay(100);
  }
}

function accepts(port) {
  return new Promise((done) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      done(true);
    });
    socket.once('error', () => done(false));
  });
}

for (const variable of ['WEBKIT_INSPECTOR_HTTP_SERVER', 'WEBKIT_INSPECTOR_SERVER']) {
  test(`${variable} opens no inspector in the shipped program`, async () => {
    const folder = await mkdtemp(join(tmpdir(), 'dayloom-e2e-'));
    const port = await freePort();
    const child = spawn(shippedBinary, [], {
      env: {
        ...process.env,
        XDG_DATA_HOME: folder,
        [variable]: `127.0.0.1:${port}`,
      },
      stdio: 'ignore',
    });
    try {
      // WebKit opens its inspector server with the web context, before the window exists.
      await windowShownBy(child.pid);
      assert.equal(await accepts(port), false);
    } finally {
      child.kill('SIGKILL');
      await new Promise((done) => (child.exitCode !== null ? done() : child.once('exit', done)));
      await rm(folder, { recursive: true, force: true });
    }
  });
}
