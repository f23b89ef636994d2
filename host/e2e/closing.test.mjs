// Closing and saving in the real program never drop work: a close through the window manager
// (Alt+F4 through the X server) asks about unsaved changes as the title bar's Close does, Escape
// and a click beside the question back out of it, a Save asks before it replaces what another
// program wrote to the file, and a named pipe is refused at once, with a message that says so,
// instead of holding the program.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import {
  KEY,
  addTrack,
  altF4,
  answer,
  chord,
  clickAt,
  clickOn,
  dismissFailure,
  editorOpen,
  exists,
  failureShown,
  focusIn,
  listRecent,
  openRecent,
  planHome,
  question,
  settingsFileOf,
  text,
  trackPoint,
  typeText,
  until,
  waitForTitle,
  windowTitle,
  withPlanner,
} from './planner.mjs';

const mkfifo = (path) => promisify(execFile)('mkfifo', [path]);

const questionShown = (app, title) =>
  until(async () => (await question(app)) === title, `the question "${title}"`);

const questionGone = (app) =>
  until(async () => !(await exists(app, '.confirm-dialog')), 'the question to go');

test('Alt+F4 without unsaved work closes at once and keeps the window geometry', async () => {
  await withPlanner(async (app) => {
    await altF4();
    assert.equal(await app.exitStatus(20000), 0);
    const settings = JSON.parse(await readFile(settingsFileOf(app.plannerHome), 'utf8'));
    assert.equal(settings.windowState.width, 1280);
  });
});

test('Alt+F4 with unsaved work asks; Escape and the backdrop back out, "Discard" closes', async () => {
  await withPlanner(async (app) => {
    await addTrack(app, 'Stage B');
    await waitForTitle(app, '* Untitled - DAYLOOM');

    await altF4();
    await questionShown(app, 'Unsaved Changes');
    await chord(app, KEY.escape);
    await questionGone(app);
    assert.equal(await windowTitle(app), '* Untitled - DAYLOOM');

    // A click beside the box, on the backdrop, backs out as well.
    await altF4();
    await questionShown(app, 'Unsaved Changes');
    await clickAt(app, 20, 300);
    await questionGone(app);
    assert.equal(await windowTitle(app), '* Untitled - DAYLOOM');

    await altF4();
    await questionShown(app, 'Unsaved Changes');
    await answer(app, 'Discard');
    assert.equal(await app.exitStatus(20000), 0);
  });
});

test("the title bar's Close stays within reach above the block editor and asks for its form", async () => {
  await withPlanner(async (app) => {
    const point = await trackPoint(app, 0, 13 * 60 + 2);
    await clickAt(app, point.x, point.y);
    await until(() => editorOpen(app), 'the editor');
    await focusIn(app, '.side-panel input');
    await typeText(app, 'Not saved yet');

    // The press lands on the button itself, not on the editor's backdrop that lies beneath.
    await clickOn(app, '.titlebar-btn.close');
    await questionShown(app, 'Unsaved Changes');
    assert.equal(await editorOpen(app), true);
    await answer(app, 'Discard');
    assert.equal(await app.exitStatus(20000), 0);
  });
});

test('a page that no longer answers does not keep the window: a later close request ends it', async () => {
  await withPlanner(async (app) => {
    await addTrack(app, 'Stage B');
    await waitForTitle(app, '* Untitled - DAYLOOM');
    // The page's only thread spins from here on; nothing of the page answers any more.
    await app.runInPage('setTimeout(() => { for (;;); }, 0);');
    await until(
      async () => {
        await altF4();
        return (await app.exitStatus(1000)) === 0;
      },
      'the program to end',
      60000,
    );
  });
});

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
