// Saves that must not lose work, in the real program: two windows that save one document at
// the same moment, over the channel and with Ctrl+S, files far larger than any timetable,
// which are refused before they are read instead of taking the program down, and a Save that
// asks before it replaces what another program wrote to the file.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, truncate, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startProgram } from './harness.mjs';
import {
  KEY,
  addTrack,
  answer,
  chord,
  dismissFailure,
  failureShown,
  listRecent,
  openRecent,
  planHome,
  plannerDataHome,
  question,
  questionGone,
  questionShown,
  startPlanner,
  stopPlanner,
  text,
  until,
  waitForTitle,
  windowTitle,
  withPlanner,
} from './planner.mjs';

const CHANGED_ON_DISK = 'file changed on disk: ';

const bytesOf = (text) => new TextEncoder().encode(text);

/** A write of `text` that holds only while the file holds `identity`. */
const storeExpecting = (app, path, text, identity) =>
  app.invoke('host:fileService.storeTextFile', bytesOf(text), {
    headers: { path: encodeURIComponent(path), 'expected-identity': identity },
  });

/** Runs `body` with the path of a new file that holds `contents`; the file goes afterwards. */
async function withFile(contents, body) {
  const folder = await mkdtemp(join(tmpdir(), 'dayloom-race-'));
  const path = join(folder, 'plan.json');
  await writeFile(path, contents);
  try {
    await body(path);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

const RACE = { timeout: 300000 };

test(
  'two programs that write one file at once, each expecting what it held: one write goes through',
  RACE,
  () =>
    withFile('round 0', async (path) => {
      const programs = [await startProgram(), await startProgram()];
      try {
        for (let round = 1; round <= 40; round++) {
          const before = await programs[0].invoke('host:fileService.queryFileIdentity', { path });
          assert.equal(before.ok, true);
          const texts = programs.map((_, index) => `round ${round} by ${index}`);
          const answers = await Promise.all(
            programs.map((app, index) => storeExpecting(app, path, texts[index], before.value)),
          );
          const through = answers.flatMap((outcome, index) => (outcome.ok ? [index] : []));
          assert.equal(through.length, 1, `round ${round}: ${JSON.stringify(answers)}`);
          const refused = answers[1 - through[0]];
          assert.ok(refused.error.startsWith(CHANGED_ON_DISK + path), refused.error);
          assert.equal(await readFile(path, 'utf8'), texts[through[0]]);
          // The write answers the identity of what it wrote, as the file's own is then.
          assert.deepEqual(
            await programs[0].invoke('host:fileService.queryFileIdentity', {
              path,
            }),
            {
              ok: true,
              value: answers[through[0]].value,
            },
          );
        }
      } finally {
        await Promise.all(programs.map((app) => app.stop()));
      }
    }),
);

/** What a window did with its Ctrl+S: saved, or asked before it replaced the file. */
const outcomeOf = (app, title) =>
  until(async () => {
    if ((await question(app)) === 'File Changed on Disk') return 'asked';
    return (await windowTitle(app)) === title && 'saved';
  }, 'the save to end or ask');

// A long note makes each save take a while, so that the two saves of a round overlap: the
// second checks the file while the first is still writing it. It lies on a day of its own,
// which the board does not draw.
const STAGE_A = {
  version: 1,
  tracks: [{ id: 'stage-a', name: 'Stage A', order: 0 }],
  blocks: [
    {
      id: 'notes',
      trackId: 'stage-a',
      title: 'Notes',
      startMinutes: 780,
      endMinutes: 840,
      meta: 'n'.repeat(8 * 2 ** 20),
      day: 'Notes',
    },
  ],
  days: ['Day 1', 'Notes'],
  currentDay: 'Day 1',
};

test('Ctrl+S in two windows of one document at once: one saves, the other asks first', RACE, () =>
  withFile(JSON.stringify(STAGE_A), async (path) => {
    const windows = [];
    try {
      for (const name of ['A', 'B']) {
        const dataHome = await plannerDataHome();
        await listRecent(dataHome, [path]);
        const app = await startPlanner({ dataHome });
        app.name = name;
        await openRecent(app, 'plan.json');
        await waitForTitle(app, 'plan.json - DAYLOOM');
        windows.push(app);
      }
      for (let round = 1; round <= 4; round++) {
        for (const app of windows) {
          await addTrack(app, `${app.name}${round}`);
          await waitForTitle(app, '* plan.json - DAYLOOM');
        }
        await Promise.all(windows.map((app) => chord(app, KEY.control, 's')));
        const outcomes = await Promise.all(
          windows.map((app) => outcomeOf(app, 'plan.json - DAYLOOM')),
        );
        // Never both: the second write would have replaced the first one's work unasked.
        assert.deepEqual([...outcomes].sort(), ['asked', 'saved'], `round ${round}`);
        const saver = windows[outcomes.indexOf('saved')];
        const asker = windows[outcomes.indexOf('asked')];
        const tracks = () =>
          readFile(path, 'utf8').then((text) => JSON.parse(text).tracks.map((t) => t.name));
        assert.ok((await tracks()).includes(`${saver.name}${round}`), `round ${round}`);

        // Overwriting is the user's word, and the file then holds the asking window's work.
        await answer(asker, 'Overwrite');
        await waitForTitle(asker, 'plan.json - DAYLOOM');
        assert.ok((await tracks()).includes(`${asker.name}${round}`), `round ${round}`);
        assert.ok(!(await tracks()).includes(`${saver.name}${round}`), `round ${round}`);
      }
    } finally {
      for (const app of windows) await stopPlanner(app);
    }
  }),
);

test(
  'a document or CSV file far larger than memory is refused at once, and the program goes on',
  {
    timeout: 120000,
  },
  async () => {
    const dataHome = await plannerDataHome();
    const huge = join(dataHome, 'huge.json');
    const csv = join(dataHome, 'huge.csv');
    // Sparse files: they take no room on the disk.
    await writeFile(huge, '');
    await truncate(huge, 32 * 2 ** 30);
    await writeFile(csv, '');
    await truncate(csv, 64 * 2 ** 30);
    await listRecent(dataHome, [huge]);
    const app = await startPlanner({ dataHome });
    try {
      const tooLarge = (file, shown, bytes) => ({
        ok: false,
        error: `failed to read file as text at path: ${file} with error: the file is ${shown} (${bytes} bytes), larger than the 1 GiB (1073741824 bytes) that a document or CSV file may be`,
      });
      assert.deepEqual(
        await app.invoke('host:fileService.loadTextFile', { path: csv }),
        tooLarge(csv, '64.0 GiB', 64 * 2 ** 30),
      );
      assert.deepEqual(
        await app.invoke('host:fileService.queryFileIdentity', { path: huge }),
        tooLarge(huge, '32.0 GiB', 32 * 2 ** 30),
      );

      await openRecent(app, 'huge.json');
      const shown = await failureShown(app);
      assert.equal(shown.title, 'Could Not Open File');
      assert.match(shown.message, /^huge\.json could not be opened: .*larger than the 1 GiB/);
      await dismissFailure(app);
      await addTrack(app, 'Still here');
      await waitForTitle(app, '* Untitled - DAYLOOM');
    } finally {
      await stopPlanner(app);
    }
  },
);

test('Save asks before it replaces what another program wrote; Cancel keeps both as they are', async () => {
  const { dataHome, planPath } = await planHome();
  await withPlanner(
    async (app) => {
      await openRecent(app, 'plan.json');
      await waitForTitle(app, 'plan.json - DAYLOOM');
      await addTrack(app, 'Stage B');
      await waitForTitle(app, '* plan.json - DAYLOOM');

      // Another program (another window of this one, say) saves its version meanwhile.
      const theirs = JSON.parse(await readFile(planPath, 'utf8'));
      theirs.tracks[0].name = 'Their Stage';
      const theirText = JSON.stringify(theirs, null, 2);
      await writeFile(planPath, theirText);

      await chord(app, KEY.control, 's');
      await questionShown(app, 'File Changed on Disk');
      assert.equal(
        await text(app, '#confirm-message'),
        'plan.json was changed by another program since you opened it. Overwrite it with your version?',
      );
      await answer(app, 'Cancel');
      await questionGone(app);
      assert.equal(await readFile(planPath, 'utf8'), theirText);
      assert.equal(await windowTitle(app), '* plan.json - DAYLOOM');

      await chord(app, KEY.control, 's');
      await questionShown(app, 'File Changed on Disk');
      await answer(app, 'Overwrite');
      await waitForTitle(app, 'plan.json - DAYLOOM');
      const saved = JSON.parse(await readFile(planPath, 'utf8'));
      assert.deepEqual(
        saved.tracks.map((track) => track.name),
        ['Stage A', 'Stage B'],
      );

      // This window's own save is no one else's: the next Save asks nothing.
      await addTrack(app, 'Stage C');
      await chord(app, KEY.control, 's');
      await waitForTitle(app, 'plan.json - DAYLOOM');
      assert.equal(JSON.parse(await readFile(planPath, 'utf8')).tracks.length, 3);
    },
    { dataHome },
  );
});
