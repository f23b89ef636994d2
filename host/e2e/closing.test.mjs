// The close flow in the real program. A close through the window manager (Alt+F4 through the
// X server) or the title bar's Close ends the program at once when nothing is unsaved, and the
// window geometry is kept for the next start. With unsaved work it asks first: "Save & Close"
// closes once the save went through, "Discard" closes without saving, and Escape, a click
// beside the question or a question that replaces it (Ctrl+N, Ctrl+O) keeps the window open and
// the work unsaved. A page that no longer answers does not keep the window, and after the page's
// process was killed the page that comes back asks again, also when the gone page never took the
// close notice. WebDriver ends its session when the page's process goes, so after a kill the page
// is driven through the X server alone.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { startProgram, webProcessesOf } from './harness.mjs';
import {
  KEY,
  addTrack,
  altF4,
  answer,
  answerDialog,
  box,
  cancelDialog,
  chord,
  clickAt,
  clickOn,
  editorOpen,
  focusIn,
  focusWindow,
  openRecent,
  plannerDataHome,
  pressKeys,
  question,
  questionGone,
  questionShown,
  settingsFileOf,
  startPlanner,
  text,
  trackPoint,
  typeText,
  until,
  waitForTitle,
  wheelAt,
  windowShown,
  windowTitle,
  withPlanner,
} from './planner.mjs';

const xdotool = (...args) => promisify(execFile)('xdotool', args);

const main = { label: 'main' };

/** The text of the element as it stands, untrimmed. */
const textAsIs = (app, selector) =>
  app.runInPage(`return document.querySelector(${JSON.stringify(selector)})?.textContent ?? null`);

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

test('a close through the window manager (Alt+F4) ends the program with status 0', async () => {
  const app = await startProgram();
  try {
    const { stdout } = await xdotool('search', '--onlyvisible', '--name', '^Dayloom$');
    const id = stdout.trim().split('\n')[0];
    await xdotool('windowactivate', '--sync', id);
    await xdotool('key', '--clearmodifiers', 'alt+F4');
    assert.equal(await app.exitStatus(), 0);
  } finally {
    await app.stop();
  }
});

test('Alt+F4 without unsaved work closes at once and keeps the window geometry', async () => {
  await withPlanner(async (app) => {
    await altF4();
    assert.equal(await app.exitStatus(20000), 0);
    const settings = JSON.parse(await readFile(settingsFileOf(app.plannerHome), 'utf8'));
    assert.equal(settings.windowState.width, 1280);
  });
});

test('the close button saves the geometry and ends the program; the next start restores it', async () => {
  const dataHome = await plannerDataHome();
  try {
    const first = await startProgram({ env: { XDG_DATA_HOME: dataHome } });
    try {
      await first.waitFor('document.querySelector(".titlebar-btn.close")');
      await first.invoke('host:windowService.moveWindowTo', {
        ...main,
        value: { Physical: { x: 150, y: 90 } },
      });
      await first.invoke('host:windowService.resizeWindowTo', {
        ...main,
        value: { Physical: { width: 1000, height: 860 } },
      });
      await until(async () => {
        const { value } = await first.invoke('host:windowService.queryOuterSize', main);
        return value.width === 1000 && value.height === 860;
      }, 'the new size');
      await first.session.click(await first.session.findElement('.titlebar-btn.close'));
      assert.equal(await first.exitStatus(), 0);
    } finally {
      await first.stop();
    }
    const saved = JSON.parse(await readFile(settingsFileOf(dataHome), 'utf8'));
    assert.deepEqual(saved.windowState, {
      x: 150,
      y: 90,
      width: 1000,
      height: 860,
      maximized: false,
    });

    const second = await startProgram({ env: { XDG_DATA_HOME: dataHome } });
    try {
      const restored = await until(async () => {
        const position = (await second.invoke('host:windowService.queryOuterPosition', main)).value;
        const size = (await second.invoke('host:windowService.queryOuterSize', main)).value;
        return (
          position.x === 150 && position.y === 90 && size.width === 1000 && size.height === 860
        );
      }, 'the restored geometry');
      assert.ok(restored);
    } finally {
      await second.stop();
    }
  } finally {
    await rm(dataHome, { recursive: true, force: true });
  }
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

test('the title marks unsaved changes; closing asks, and each answer does what it says', async () => {
  const dataHome = await plannerDataHome();
  const planPath = join(dataHome, 'plan.json');
  try {
    // Save & Close with the save dialog cancelled keeps the window open and the mark.
    const app = await startPlanner({ dataHome });
    try {
      await waitForTitle(app, 'Untitled - DAYLOOM');
      await addTrack(app, 'Stage B');
      await waitForTitle(app, '* Untitled - DAYLOOM');
      await clickOn(app, '.titlebar-btn.close');
      await until(async () => (await question(app)) === 'Unsaved Changes', 'the close question');
      assert.equal(
        await text(app, '#confirm-message'),
        'You have unsaved changes. Do you want to save before closing?',
      );
      await answer(app, 'Save & Close');
      await cancelDialog('Save Timetable');
      await questionGone(app);
      assert.equal(await windowTitle(app), '* Untitled - DAYLOOM');
      assert.equal(await windowShown('Dayloom'), true);

      // Saving takes the mark away; a change brings it back.
      await chord(app, KEY.control, 's');
      await answerDialog('Save Timetable', planPath);
      await waitForTitle(app, 'plan.json - DAYLOOM');
      await addTrack(app, 'Stage C');
      await waitForTitle(app, '* plan.json - DAYLOOM');

      // Save & Close writes the document to its path and ends the program.
      await clickOn(app, '.titlebar-btn.close');
      await until(async () => (await question(app)) === 'Unsaved Changes', 'the close question');
      await answer(app, 'Save & Close');
      assert.equal(await app.exitStatus(20000), 0);
    } finally {
      await app.stop();
    }
    const saved = JSON.parse(await readFile(planPath, 'utf8'));
    assert.deepEqual(
      saved.tracks.map((track) => track.name),
      ['Track 1', 'Stage B', 'Stage C'],
    );

    // Escape backs out of the question and keeps everything; "Discard" closes without saving.
    const next = await startPlanner({ dataHome });
    try {
      await openRecent(next, 'plan.json');
      await waitForTitle(next, 'plan.json - DAYLOOM');
      await addTrack(next, 'Not kept');
      await waitForTitle(next, '* plan.json - DAYLOOM');
      await clickOn(next, '.titlebar-btn.close');
      await until(async () => (await question(next)) === 'Unsaved Changes', 'the question');
      await chord(next, KEY.escape);
      await questionGone(next);
      assert.equal(await windowTitle(next), '* plan.json - DAYLOOM');
      await clickOn(next, '.titlebar-btn.close');
      await until(async () => (await question(next)) === 'Unsaved Changes', 'the question again');
      await answer(next, 'Discard');
      assert.equal(await next.exitStatus(20000), 0);
    } finally {
      await next.stop();
    }
    assert.deepEqual(JSON.parse(await readFile(planPath, 'utf8')), saved);
    const settings = JSON.parse(await readFile(settingsFileOf(dataHome), 'utf8'));
    assert.deepEqual(settings.recentProjects, [planPath]);
  } finally {
    await rm(dataHome, { recursive: true, force: true });
  }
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

test('a question that replaces the close question keeps the window open and the work unsaved', async () => {
  await withPlanner(async (app) => {
    await clickOn(app, '.add-track-btn');
    await focusIn(app, '.dialog-input');
    await typeText(app, 'Stage B');
    await chord(app, KEY.enter);
    await app.waitFor('document.querySelector(".titlebar-title").textContent.startsWith("* ")');

    const question = (confirmText) =>
      `[...document.querySelectorAll(".confirm-actions .btn")].some((b) => b.textContent.trim() === ${JSON.stringify(confirmText)})`;
    for (const [shortcut, confirmText] of [
      ['n', 'Create New'],
      ['o', 'Load File'],
    ]) {
      await clickOn(app, '.titlebar-btn.close');
      await app.waitFor(question('Save & Close'));
      await chord(app, KEY.control, shortcut);
      await app.waitFor(question(confirmText));
      await chord(app, KEY.escape);
      await app.waitFor('!document.querySelector(".confirm-dialog")');
      assert.equal(await textAsIs(app, '.titlebar-title'), '* Untitled - DAYLOOM', shortcut);
    }
    assert.equal((await app.invoke('host:windowService.queryMaximized', main)).ok, true);
    assert.ok(await app.runInPage('return document.body.textContent.includes("Stage B")'));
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
