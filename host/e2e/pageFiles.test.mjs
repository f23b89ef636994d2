// The timetable page's files in the real program: saving and reopening from "Open Recent" after
// a restart, the CSV round trip, and a changed block editor form counted as unsaved work. Input
// is the user's: pointer and keys in the page, the keyboard in the native GTK file dialogs.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, rm, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import {
  KEY,
  addBlock,
  addTrack,
  answer,
  answerDialog,
  blockTitled,
  boardBlocks,
  chord,
  clickAt,
  clickOn,
  clickText,
  editorOpen,
  focusIn,
  menu,
  openRecent,
  plannerDataHome,
  question,
  questionGone,
  replaceText,
  startPlanner,
  text,
  typeText,
  until,
  waitForTitle,
  windowTitle,
  withPlanner,
} from './planner.mjs';

/** The blocks as the board shows them, without their positions. */
async function shownBlocks(app) {
  return (await boardBlocks(app))
    .map(({ title, time, track }) => ({ title, time, track }))
    .sort((a, b) => a.title.localeCompare(b.title));
}

/** Clicks the title bar's close button and waits for the program to end. */
async function closeProgram(app) {
  await clickOn(app, '.titlebar-btn.close');
  return app.exitStatus(20000);
}

test('a saved plan comes back from "Open Recent" after a restart', async () => {
  const dataHome = await plannerDataHome();
  const planPath = join(dataHome, 'plan.json');
  try {
    const first = await startPlanner({ dataHome });
    let before;
    try {
      await addTrack(first, 'Stage B');
      await addBlock(first, 0, 13 * 60, 'Opening');
      await addBlock(first, 1, 16 * 60, 'Headliner');
      before = await shownBlocks(first);
      await chord(first, KEY.control, 's');
      await answerDialog('Save Timetable', planPath);
      await waitForTitle(first, 'plan.json - DAYLOOM');
      assert.equal(await closeProgram(first), 0);
    } finally {
      await first.stop();
    }
    const saved = await readFile(planPath, 'utf8');

    const second = await startPlanner({ dataHome });
    try {
      await waitForTitle(second, 'Untitled - DAYLOOM');
      assert.deepEqual(await shownBlocks(second), []);
      await openRecent(second, 'plan.json');
      await waitForTitle(second, 'plan.json - DAYLOOM');
      assert.deepEqual(await shownBlocks(second), before);
      assert.deepEqual(
        await second.runInPage(
          'return [...document.querySelectorAll(".track-name")].map((n) => n.textContent.trim())',
        ),
        ['Track 1', 'Stage B'],
      );
      assert.equal(await readFile(planPath, 'utf8'), saved);
    } finally {
      await second.stop();
    }
  } finally {
    await rm(dataHome, { recursive: true, force: true });
  }
});

test('an exported CSV imported into a new document gives the same blocks', async () => {
  await withPlanner(async (app) => {
    await addTrack(app, 'Stage B');
    await addBlock(app, 0, 13 * 60, 'Opening');
    await addBlock(app, 1, 14 * 60, 'Clash');
    await clickOn(app, '.add-day-btn');
    await focusIn(app, '.dialog-input');
    await chord(app, KEY.enter);
    await until(async () => (await text(app, '.day-tab.active')) === 'Day 2', 'the second day');
    await addBlock(app, 1, 18 * 60, 'Late Show');
    const dayTwo = await shownBlocks(app);
    await clickText(app, '.day-tab', 'Day 1');
    const dayOne = await until(async () => {
      const shown = await shownBlocks(app);
      return shown.length === 2 && shown;
    }, 'the first day');

    const csvPath = join(app.folder, 'plan.csv');
    await menu(app, 'Save', 'Export CSV...');
    await answerDialog('Export to CSV', csvPath);
    const csv = await until(() => readFile(csvPath, 'utf8'), 'the CSV file');
    const lines = csv.split('\r\n');
    assert.equal(lines[0], 'day,trackName,meta,title,startTime,endTime,status');
    assert.equal(lines.length, 4);

    await menu(app, 'File', 'New');
    await until(async () => (await question(app)) === 'Unsaved Changes', 'the question');
    await answer(app, 'Create New');
    await until(async () => (await boardBlocks(app)).length === 0, 'the new document');

    await menu(app, 'File', 'Import CSV...');
    await answerDialog('Import from CSV', csvPath, { openLocation: true });
    await until(async () => (await boardBlocks(app)).length === 2, 'the imported blocks');
    await waitForTitle(app, 'Untitled - DAYLOOM');
    assert.deepEqual(
      await app.runInPage(
        'return [...document.querySelectorAll(".day-tab")].map((t) => t.textContent.trim())',
      ),
      ['Day 1', 'Day 2'],
    );
    assert.deepEqual(await shownBlocks(app), dayOne);
    await clickText(app, '.day-tab', 'Day 2');
    await until(
      async () => JSON.stringify(await shownBlocks(app)) === JSON.stringify(dayTwo),
      'the second day as exported',
    );
  });
});

test('a changed block editor form is saved by Ctrl+S and counts as unsaved work', async () => {
  await withPlanner(async (app) => {
    const planPath = join(app.plannerHome, 'plan.json');
    await addBlock(app, 0, 14 * 60, 'Draft');
    await chord(app, KEY.control, 's');
    await answerDialog('Save Timetable', planPath);
    await waitForTitle(app, 'plan.json - DAYLOOM');

    // A changed title, not yet saved in the panel: Ctrl+S saves the form, then the document.
    const draft = await blockTitled(app, 'Draft');
    await clickAt(app, draft.box.cx, draft.box.cy);
    await until(() => editorOpen(app), 'the editor');
    await focusIn(app, '.side-panel input');
    await replaceText(app, 'Final');
    await chord(app, KEY.control, 's');
    await until(
      async () => !(await editorOpen(app)) && (await blockTitled(app, 'Final')),
      'the form saved',
    );
    await until(
      async () => JSON.parse(await readFile(planPath, 'utf8')).blocks[0]?.title === 'Final',
      'the document with the form in it',
    );
    await waitForTitle(app, 'plan.json - DAYLOOM');

    // A form its checks refuse writes nothing and keeps its error line.
    const before = await readFile(planPath, 'utf8');
    await writeFile(planPath, before); // a fresh time stamp to compare with
    const stamp = (await stat(planPath)).mtimeMs;
    const final = await blockTitled(app, 'Final');
    await clickAt(app, final.box.cx, final.box.cy);
    await until(() => editorOpen(app), 'the editor');
    await focusIn(app, '.side-panel input');
    await chord(app, KEY.control, 'a');
    await chord(app, KEY.backspace);
    await chord(app, KEY.control, 's');
    await until(
      async () => (await text(app, '.error-message')) === 'Please enter a title',
      'the error line',
    );
    assert.equal(await editorOpen(app), true);
    assert.equal((await stat(planPath)).mtimeMs, stamp);
    assert.equal(await readFile(planPath, 'utf8'), before);

    // New asks about the changed form although the document itself is saved.
    await typeText(app, 'Unsaved');
    assert.equal(await windowTitle(app), 'plan.json - DAYLOOM');
    await chord(app, KEY.control, 'n');
    await until(async () => (await question(app)) === 'Unsaved Changes', 'the question');
    assert.equal(
      await text(app, '#confirm-message'),
      'You have unsaved changes. Create a new file anyway?',
    );
    await chord(app, KEY.escape);
    await questionGone(app);
    assert.equal(await editorOpen(app), true);

    // So does Open; the panel's own Save then brings the edit into the document, unsaved.
    await chord(app, KEY.control, 'o');
    await until(async () => (await question(app)) === 'Unsaved Changes', 'the question');
    assert.equal(
      await text(app, '#confirm-message'),
      'You have unsaved changes. Load a different file?',
    );
    await chord(app, KEY.escape);
    await questionGone(app);
    await clickOn(app, '.btn-save');
    await until(
      async () => !(await editorOpen(app)) && (await blockTitled(app, 'Unsaved')),
      'the save',
    );
    await waitForTitle(app, '* plan.json - DAYLOOM');
    assert.equal(await readFile(planPath, 'utf8'), before);
  });
});
