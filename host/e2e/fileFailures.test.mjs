// File operations that fail in the real program tell the user in the window which file and
// why, and leave the document as it was; a named pipe is refused at once, with a message that
// says so, instead of holding the program. Input is the user's: the pointer in the page and the
// keyboard through WebDriver's actions.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, readFile, rm, symlink, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import {
  KEY,
  addTrack,
  answer,
  boardBlocks,
  chord,
  clickText,
  dismissFailure,
  failureGone,
  failureShown,
  hover,
  listRecent,
  openMenu,
  openRecent,
  planHome,
  plannerDataHome,
  questionShown,
  waitForTitle,
  windowTitle,
  withPlanner,
} from './planner.mjs';

const mkfifo = (path) => promisify(execFile)('mkfifo', [path]);

const TRACK = { id: 'main', name: 'Main', order: 0 };
const PLAN = {
  version: 1,
  config: { startHour: 9, endHour: 18, timeResolution: 15, pixelsPerHour: 80 },
  tracks: [TRACK],
  blocks: [
    {
      id: 'talk',
      trackId: 'main',
      title: 'Talk',
      startMinutes: 600,
      endMinutes: 660,
      day: 'Day 1',
    },
  ],
  days: ['Day 1'],
  currentDay: 'Day 1',
};

/**
 * Writes the documents into `folder` of a fresh data folder, lists them as the recent documents,
 * starts the program there and opens the first from "Open Recent".
 */
async function withDocuments(folder, documents, body) {
  const dataHome = await plannerDataHome();
  const paths = Object.keys(documents).map((name) => join(dataHome, folder, name));
  await mkdir(join(dataHome, folder));
  for (const [name, contents] of Object.entries(documents)) {
    await writeFile(join(dataHome, folder, name), contents);
  }
  await listRecent(dataHome, paths);
  await withPlanner(
    async (app) => {
      const [first] = Object.keys(documents);
      await openRecent(app, first);
      await waitForTitle(app, `${first} - DAYLOOM`);
      await body(app, dataHome);
    },
    { dataHome },
  );
}

/** What the board shows: the title, the tracks, the day tabs and the blocks. */
async function board(app) {
  return {
    title: await windowTitle(app),
    tracks: await app.runInPage(
      "return [...document.querySelectorAll('.track-name')].map((n) => n.textContent.trim())",
    ),
    days: await app.runInPage(
      "return [...document.querySelectorAll('.day-tab')].map((t) => t.textContent.trim())",
    ),
    blocks: (await boardBlocks(app)).map(({ title, time, track }) => ({
      title,
      time,
      track,
    })),
  };
}

test('a broken document opened from "Open Recent" is named with its reason, and the board stays', async () => {
  const broken = JSON.stringify({
    ...PLAN,
    tracks: [{ ...TRACK, order: 'first' }],
  });
  await withDocuments(
    'plans',
    { 'plan.json': JSON.stringify(PLAN), 'broken.json': broken },
    async (app, dataHome) => {
      const before = await board(app);
      assert.deepEqual(
        before.blocks.map((block) => block.title),
        ['Talk'],
      );

      await openRecent(app, 'broken.json');
      assert.deepEqual(await failureShown(app), {
        title: 'Could Not Open File',
        message:
          'broken.json could not be opened: tracks[0].order should be a number, found the string "first".',
        buttons: ['OK'],
      });
      await dismissFailure(app);
      assert.deepEqual(await board(app), before);

      // A text that is not JSON at all, dismissed with the keyboard.
      await writeFile(join(dataHome, 'plans', 'broken.json'), '{"tracks": [');
      await openRecent(app, 'broken.json');
      const { message } = await failureShown(app);
      assert.match(message, /^broken\.json could not be opened: .*JSON/);
      await chord(app, KEY.escape);
      await failureGone(app);
      assert.deepEqual(await board(app), before);
    },
  );
});

test('a save into a folder that is no folder names the file and the reason; the changes stay unsaved', async () => {
  await withDocuments('plans', { 'plan.json': JSON.stringify(PLAN) }, async (app, dataHome) => {
    await addTrack(app, 'Second');
    await waitForTitle(app, '* plan.json - DAYLOOM');
    const before = await board(app);

    // Where the document's folder was, a regular file now stands: no one can write there, root
    // included.
    const folder = join(dataHome, 'plans');
    await rm(folder, { recursive: true });
    await writeFile(folder, 'not a folder');
    await chord(app, KEY.control, 's');
    const shown = await failureShown(app);
    assert.equal(shown.title, 'Could Not Save File');
    assert.match(shown.message, /^plan\.json could not be saved: .*Not a directory\.$/);
    assert.deepEqual(shown.buttons, ['OK']);

    await chord(app, KEY.enter);
    await failureGone(app);
    assert.deepEqual(await board(app), before);
  });
});

test('a recent document behind a loop of links is not called gone; opening it names the loop', async () => {
  const dataHome = await plannerDataHome();
  const plans = join(dataHome, 'plans');
  await mkdir(plans);
  await writeFile(join(plans, 'plan.json'), JSON.stringify(PLAN));
  await symlink(join(plans, 'loop.json'), join(plans, 'loop.json'));
  await listRecent(
    dataHome,
    ['plan.json', 'loop.json', 'gone.json'].map((name) => join(plans, name)),
  );
  await withPlanner(
    async (app) => {
      await openMenu(app, 'File');
      await hover(app, '.has-submenu');
      // The file that is really gone is marked once the checks are in; the loop is not.
      await app.waitFor('!!document.querySelector(".submenu .dropdown-item.missing")');
      const marked = await app.runInPage(
        "return [...document.querySelectorAll('.submenu .dropdown-item.missing')].map((e) => e.textContent.trim())",
      );
      assert.deepEqual(marked, ['gone.json']);

      await clickText(app, '.submenu .dropdown-item', 'loop.json');
      const shown = await failureShown(app);
      assert.equal(shown.title, 'Could Not Open File');
      assert.match(shown.message, /^loop\.json could not be opened: .*symbolic links/);
      await dismissFailure(app);
      assert.equal(await windowTitle(app), 'Untitled - DAYLOOM');
    },
    { dataHome },
  );
});

test('a named pipe is refused at once, and the next operation runs as usual', async () => {
  const { dataHome, planPath } = await planHome();
  const pipePath = join(dataHome, 'pipe.json');
  await mkfifo(pipePath);
  await listRecent(dataHome, [pipePath, planPath]);
  await withPlanner(
    async (app) => {
      // Nothing ever writes into the pipe or reads from it: each call is answered at once.
      const refusal = { ok: false, error: `${pipePath} is not a regular file` };
      for (const operation of ['loadTextFile', 'queryFileIdentity']) {
        assert.deepEqual(
          await app.invoke(`host:fileService.${operation}`, { path: pipePath }),
          refusal,
        );
      }
      assert.deepEqual(
        await app.invoke('host:fileService.storeTextFile', new Uint8Array([123, 125]), {
          headers: { path: encodeURIComponent(pipePath) },
        }),
        refusal,
      );

      // Opening it from "Open Recent" fails and says why, and the next open runs as usual.
      await openRecent(app, 'pipe.json');
      assert.equal(
        (await failureShown(app)).message,
        `pipe.json could not be opened: ${refusal.error}.`,
      );
      await dismissFailure(app);
      await openRecent(app, 'plan.json');
      await waitForTitle(app, 'plan.json - DAYLOOM');

      // The document's file becomes a pipe: each save is refused at once, says so, and the
      // document stays unsaved.
      await rm(planPath);
      await mkfifo(planPath);
      await addTrack(app, 'Stage B');
      for (let save = 0; save < 2; save++) {
        await chord(app, KEY.control, 's');
        assert.equal(
          (await failureShown(app)).message,
          `plan.json could not be saved: ${planPath} is not a regular file.`,
        );
        await dismissFailure(app);
        assert.equal(await windowTitle(app), '* plan.json - DAYLOOM');
      }

      // Once it is a file again the next save goes through: saves run one after the other, so
      // it would wait for ever behind a save that hung. It asks first, as this is not the file
      // the window opened.
      await rm(planPath);
      await writeFile(planPath, '{}');
      await chord(app, KEY.control, 's');
      await questionShown(app, 'File Changed on Disk');
      await answer(app, 'Overwrite');
      await waitForTitle(app, 'plan.json - DAYLOOM');
      assert.equal(JSON.parse(await readFile(planPath, 'utf8')).tracks.length, 2);
    },
    { dataHome },
  );
});
