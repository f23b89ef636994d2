// The host's own memory after a burst of calls: ten thousand reads of 100 kB side by side take
// a gigabyte or two while they run, and once they are over the host gives that back to the
// system instead of keeping it for calls that never come. Prints the host's resident memory
// (VmRSS) before, at its highest during, and after the burst.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { residentMiB, startProgram } from './harness.mjs';

const READS = 10000;
const READ_BYTES = 100_000;
// What the host may keep above its memory before the burst: the allocator's own spare room and
// what the calls left in the page channel's tables, a small part of what the burst took.
const KEPT_MIB = 256;

test(
  'the memory of a burst of large reads goes back to the system once the burst is over',
  {
    timeout: 600000,
  },
  async () => {
    const app = await startProgram();
    try {
      const file = join(app.folder, 'hundred-kB.bin');
      await writeFile(file, Buffer.alloc(READ_BYTES, 7));
      const pid = await app.pid();
      const before = await residentMiB(pid);

      // The burst runs in the page, longer than one script of WebDriver may take.
      await app.runInPage(
        `const [path, count] = arguments;
       window.burst = null;
       const reads = Array.from({ length: count }, () =>
         window.hostBridge.invokeHost('host:fileService.loadTextFile', { path }));
       Promise.all(reads).then(
         (all) => { window.burst = all.reduce((sum, bytes) => sum + bytes.length, 0); },
         (error) => { window.burst = String(error); });`,
        [file, READS],
      );
      let highest = before;
      for (;;) {
        highest = Math.max(highest, await residentMiB(pid));
        const burst = await app.session.execute('return window.burst;');
        if (burst !== null) {
          assert.equal(burst, READS * READ_BYTES);
          break;
        }
        await delay(200);
      }

      let after = await residentMiB(pid);
      for (let look = 0; look < 150 && after > before + KEPT_MIB; look++) {
        await delay(200);
        after = await residentMiB(pid);
      }
      console.log(
        `host VmRSS: ${before.toFixed(0)} MiB before, ${highest.toFixed(0)} MiB at most during ` +
          `${READS} reads of ${READ_BYTES / 1000} kB, ${after.toFixed(0)} MiB after`,
      );
      assert.ok(
        after <= before + KEPT_MIB,
        `the host keeps ${after.toFixed(0)} MiB, ${before.toFixed(0)} MiB before the burst`,
      );
    } finally {
      await app.stop();
    }
  },
);
