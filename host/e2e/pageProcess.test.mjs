// The page's own process ends (killed, crashed, out of memory): the host tells why on its error
// stream, loads the page again, and the page that comes back takes keys, calls the host and asks
// about unsaved work when the window is closed, as before. WebDriver ends its session when the
// page's process goes, so after the kill the page is driven through the X server alone.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { webProcessesOf } from './harness.mjs';
import {
  answerDialog,
  box,
  cancelDialog,
  focusWindow,
  pressKeys,
  until,
  wheelAt,
  windowShown,
  withPlanner,
} from './planner.mjs';

const RELOADED =
  /dayloom: the web view's process ended \(it crashed or was killed\); reloading the page\n/;

const pageProcesses = async (app) => webProcessesOf(await app.pid());

/** Kills the process of the program's page, as the system ends one that failed. */
async function killPageProcess(app) {
  const [page] = await until(async () => {
    const found = await pageProcesses(app);
    return found.length === 1 && found;
  }, 'the page process');
  process.kill(page, 'SIGKILL');
  return page;
}

/**
 * Waits for a new page process and for its page to take Ctrl+S: the save dialog that the page
 * asks the host for shows that the page runs and reaches the host. The dialog is cancelled.
 */
async function pageBack(app, killed) {
  await until(async () => {
    const [running] = await pageProcesses(app);
    return running !== undefined && running !== killed;
  }, 'a new page process');
  await until(
    async () => {
      await focusWindow('Dayloom');
      await pressKeys('ctrl+s');
      return until(() => windowShown('Save Timetable'), 'the save dialog', 2000);
    },
    'the page to take Ctrl+S again',
    30000,
  );
  await cancelDialog('Save Timetable');
}

/**
 * Closes the window with Alt+F4 over unsaved work and accepts the close question with Enter:
 * its "Save & Close" shows the save dialog, which saves the untitled document to `path`.
 */
async function closeSavingTo(app, path) {
  await focusWindow('Dayloom');
  await pressKeys('alt+F4');
  const outcome = await until(
    async () => {
      if ((await app.exitStatus(0)) !== null) return 'closed without asking';
      await focusWindow('Dayloom');
      await pressKeys('Return');
      await until(() => windowShown('Save Timetable'), 'the save dialog', 2000);
      return 'asked';
    },
    'the close question to be accepted',
    30000,
  );
  assert.equal(outcome, 'asked');
  await answerDialog('Save Timetable', path);
  assert.equal(await app.exitStatus(20000), 0);
}

/** Zooms the board one step in with Ctrl and the wheel: unsaved work, made by X input alone. */
const zoomIn = (board) => wheelAt(board.cx, board.cy, 'up', { ctrl: true });

test('a killed page process is told on the error stream; the page comes back and asks before a close', async () => {
  await withPlanner(async (app) => {
    const board = await box(app, '.track-area');
    const killed = await killPageProcess(app);
    await until(
      async () => RELOADED.test(await app.errorOutput()),
      'the line that says why the page reloads',
    );
    await pageBack(app, killed);

    await zoomIn(board);
    const saved = join(app.plannerHome, 'after-reload.json');
    await closeSavingTo(app, saved);
    assert.equal(JSON.parse(await readFile(saved, 'utf8')).config.pixelsPerHour, 100);
  });
});

test('a close notice that the gone page never took does not keep the next page from asking', async () => {
  await withPlanner(async (app) => {
    const board = await box(app, '.track-area');
    // The page spins from here on, so the close request goes to it and is never taken.
    await app.runInPage('setTimeout(() => { for (;;); }, 0);');
    await focusWindow('Dayloom');
    await pressKeys('alt+F4');
    const killed = await killPageProcess(app);
    await pageBack(app, killed);

    await zoomIn(board);
    await closeSavingTo(app, join(app.plannerHome, 'after-hang.json'));
  });
});
