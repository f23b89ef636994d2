// Where the system's only GL is a software rasteriser (a machine or a virtual one without a GPU,
// a remote or virtual display), the engine's default of painting the page through GL spreads
// every frame over all cores and makes each several times dearer than painting on the processor
// with the engine's own threads. The program then starts its web process painting on the
// processor, unless the user chose otherwise. The engine names its painting threads:
// SkiaGPUWorker paints through GL, SkiaCPUWorker on the processor.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import { existsSync, readdirSync } from 'node:fs';
import { setTimeout as delay } from 'node:timers/promises';
import { CPU_PAINTING, environmentOf, startProgram, webProcessesOf } from './harness.mjs';

const hasGpu =
  existsSync('/dev/dri') && readdirSync('/dev/dri').some((n) => n.startsWith('renderD'));

/**
 * The web process of the program's page once it has painted and the painting thread named
 * `painter` runs: its switch and its threads' names.
 */
async function paintingOf(app, painter) {
  await app.runInPage(
    'await new Promise((drawn) => requestAnimationFrame(() => setTimeout(drawn)));',
  );
  const [web] = await webProcessesOf(await app.pid());
  const value = (await environmentOf(web))[CPU_PAINTING];
  const deadline = Date.now() + 120_000;
  for (;;) {
    const threads = new Set();
    for (const task of await readdir(`/proc/${web}/task`).catch(() => [])) {
      threads.add(
        (await readFile(`/proc/${web}/task/${task}/comm`, 'utf8').catch(() => '')).trim(),
      );
    }
    if (threads.has(painter)) return { value, threads };
    assert.ok(Date.now() < deadline, `no ${painter} among ${[...threads].join(', ')}`);
    await delay(50);
  }
}

test(
  'without a GPU the page is painted on the processor',
  { skip: hasGpu && 'this machine has a GPU' },
  async () => {
    const app = await startProgram();
    try {
      const { value, threads } = await paintingOf(app, 'SkiaCPUWorker');
      assert.equal(value, '1');
      assert.ok(!threads.has('SkiaGPUWorker'), [...threads].join(', '));
    } finally {
      await app.stop();
    }
  },
);

test('a painting the user chose is kept', async () => {
  const app = await startProgram({ env: { [CPU_PAINTING]: '0' } });
  try {
    const { value } = await paintingOf(app, 'SkiaGPUWorker');
    assert.equal(value, '0');
  } finally {
    await app.stop();
  }
});
