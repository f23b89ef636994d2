// The board on bad or awkward input in the real window, with real pointer and key input: a
// block so short that its resize handles cover it, hours typed or read far past the last one a
// window may reach, a block that lies outside the board window, and a new block
// prepared in the panel while a CSV import takes its track away.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import {
  KEY,
  answer,
  answerDialog,
  blockTitled,
  boardBlocks,
  box,
  chord,
  clickAt,
  clickOn,
  editorInPlace,
  editorOpen,
  exists,
  fieldValue,
  focusIn,
  framesDrawn,
  glide,
  moveTo,
  pointer,
  press,
  question,
  release,
  replaceText,
  saveAs,
  startPlanner,
  startWithDocument,
  stopPlanner,
  text,
  trackPoint,
  typeText,
  until,
  waitForTitle,
  wheelAt,
  windowShown,
} from './planner.mjs';

const HUGE = 100000000;

/** The start and end minutes of each block of a saved document. */
const spans = (document) =>
  document.blocks.map(({ startMinutes, endMinutes }) => [startMinutes, endMinutes]);

/** A document with one track "Main Stage" and the blocks given, on the one day "Day 1". */
function documentWith({ config = {}, track = {}, blocks = [] } = {}) {
  return {
    version: 1,
    config: {
      startHour: 12,
      endHour: 24,
      timeResolution: 15,
      pixelsPerHour: 80,
      ...config,
    },
    tracks: [{ id: 'main-stage', name: 'Main Stage', order: 0, ...track }],
    blocks: blocks.map((block, index) => ({
      id: `block-${index + 1}`,
      trackId: 'main-stage',
      status: 'planned',
      day: 'Day 1',
      ...block,
    })),
    days: ['Day 1'],
    currentDay: 'Day 1',
  };
}

/** Answers whether the page and the host still answer: a DOM query and a host call. */
async function stillAnswers(app) {
  const markers = await app.runInPage('return document.querySelectorAll(".time-marker").length');
  const call = await app.invoke('host:fileService.fileExists', {
    path: app.folder,
  });
  return markers > 0 && call.ok && call.value === true;
}

/** The blocks' times as their handles name them: [["14:00", "14:15"]]. */
const handleTimes = (app) =>
  app.runInPage(
    `return [...document.querySelectorAll('.time-block')].map((block) =>
       ['top', 'bottom'].map((edge) => block.querySelector('.resize-handle.' + edge).getAttribute('aria-valuetext')));`,
  );

test('a 15-minute block opens its editor on a click on its handles, not after a resize by them', async () => {
  const app = await startPlanner();
  try {
    // A sweep too short to reach a step still makes a block of one step: 14:00 to 14:15.
    const from = await trackPoint(app, 0, 14 * 60 + 2);
    await pointer(
      app,
      moveTo(from.x, from.y),
      press(),
      ...glide(from, { x: from.x, y: from.y + 8 }, 4),
    );
    await until(() => exists(app, '.create-ghost'), 'the sweep outline');
    await pointer(app, release());
    await until(() => editorOpen(app), 'the editor');
    assert.equal(await fieldValue(app, 'Start'), '14:00');
    assert.equal(await fieldValue(app, 'End'), '14:15');
    await focusIn(app, '.side-panel input');
    await typeText(app, 'Short');
    await chord(app, KEY.enter);
    // So short a block shows no text; its handles name its times.
    const [short] = await until(async () => {
      const blocks = await boardBlocks(app);
      return blocks.length === 1 && !(await editorOpen(app)) && blocks;
    }, 'the short block');
    assert.deepEqual(await handleTimes(app), [['14:00', '14:15']]);
    assert.equal(short.box.height, 20);
    // Every row of the block's body lies under one of its two handles.
    const rowsUnderHandles = await app.runInPage(
      `const [x, top, height] = arguments;
       const rows = [];
       for (let y = top + 0.5; y < top + height; y += 1) {
         rows.push(document.elementFromPoint(x, y)?.closest('.resize-handle') !== null);
       }
       return rows;`,
      [short.box.cx, short.box.y, short.box.height],
    );
    assert.equal(rowsUnderHandles.length, 20);
    assert.ok(rowsUnderHandles.every(Boolean), 'the handles cover the block');

    // A press and release that resize nothing open the editor.
    await clickAt(app, short.box.cx, short.box.cy);
    await until(
      async () => (await text(app, '.side-panel.open .panel-title')) === 'EDIT BLOCK',
      'the editor of the short block',
    );
    assert.equal(await fieldValue(app, 'Title'), 'Short');
    await editorInPlace(app);
    await clickOn(app, '.side-panel.open .close-btn');
    await until(async () => !(await editorOpen(app)), 'the editor to close');

    // The bottom handle dragged one step down makes it 30 minutes long and opens nothing.
    const handle = await box(app, '.time-block .resize-handle.bottom');
    const grip = { x: handle.cx, y: handle.cy };
    await pointer(
      app,
      moveTo(grip.x, grip.y),
      press(),
      ...glide(grip, { x: grip.x, y: grip.y + 20 }, 4),
      release(),
    );
    await until(
      async () => JSON.stringify(await handleTimes(app)) === '[["14:00","14:30"]]',
      'the resize',
    );
    await framesDrawn(app);
    assert.equal(await editorOpen(app), false);
    assert.equal((await boardBlocks(app))[0].editing, false);

    const saved = await saveAs(app, join(app.folder, 'short.json'));
    assert.deepEqual(
      saved.blocks.map(({ title, startMinutes, endMinutes }) => [title, startMinutes, endMinutes]),
      [['Short', 840, 870]],
    );
  } finally {
    await stopPlanner(app);
  }
});

/** The track's time panel field with the label ("Start" or "Duration"). */
const trackTimeField = (label) =>
  `.track-settings .time-field:nth-child(${label === 'Start' ? 1 : 2}) input`;

const inputValue = (app, selector) =>
  app.runInPage('return document.querySelector(arguments[0])?.value ?? null', [selector]);

test('hours far past the last one are refused when typed and drawn no further when read', async () => {
  const app = await startPlanner();
  try {
    await clickOn(app, '.settings-btn');
    for (const label of ['Duration', 'Start']) {
      const field = trackTimeField(label);
      await clickOn(app, field);
      await focusIn(app, field);
      await replaceText(app, String(HUGE));
      // Leaving the field commits what it holds.
      await chord(app, KEY.tab);
      await until(
        async () => (await inputValue(app, field)) === '12',
        `the ${label} field to show the window again`,
      );
      assert.ok(await stillAnswers(app), `the window answers after ${label}`);
    }
    assert.equal(
      await app.runInPage('return document.querySelectorAll(".track-area .grid-line").length'),
      13,
    );
    await waitForTitle(app, 'Untitled - DAYLOOM');
    const saved = await saveAs(app, join(app.folder, 'typed.json'));
    assert.equal(saved.tracks[0].startHour ?? null, null);
    assert.equal(saved.tracks[0].endHour ?? null, null);
    assert.deepEqual([saved.config.startHour, saved.config.endHour], [12, 24]);
  } finally {
    await stopPlanner(app);
  }

  // A document written by hand with such hours opens, and is saved with its hours as read.
  const huge = documentWith({
    config: { endHour: HUGE },
    track: { endHour: HUGE },
    blocks: [{ title: 'Opener', startMinutes: 13 * 60, endMinutes: 14 * 60 }],
  });
  const { app: reader } = await startWithDocument('huge.json', huge);
  try {
    await until(() => blockTitled(reader, 'Opener'), 'the block of the document');
    assert.ok(await stillAnswers(reader), 'the window answers with the document open');
    // The board is drawn to the last hour a window may reach, a week after midnight.
    const markers = await reader.runInPage(
      'return [...document.querySelectorAll(".time-marker")].map((m) => m.textContent.trim())',
    );
    assert.equal(markers.length, 168 - 12 + 1);
    const saved = await saveAs(reader, join(reader.plannerHome, 'huge-saved.json'));
    assert.equal(saved.config.endHour, HUGE);
    assert.equal(saved.tracks[0].endHour, HUGE);
    assert.deepEqual(spans(saved), [[780, 840]]);
  } finally {
    await stopPlanner(reader);
  }
});

/** Types `value` into a field of the settings page and commits it with Enter. */
async function typeSetting(app, selector, value) {
  await clickOn(app, selector);
  await focusIn(app, selector);
  await replaceText(app, value);
  await chord(app, KEY.enter);
}

/** Turns the wheel over the board until the element's box lies inside the window. */
async function scrollIntoSight(app, find, what) {
  const area = await box(app, '.timetable-section');
  return until(
    async () => {
      const target = await find();
      const height = await app.runInPage('return innerHeight');
      if (target && target.y >= area.y && target.y + target.height <= height) return target;
      await wheelAt(area.x + 30, area.y + 100, 'down');
      return null;
    },
    what,
    30000,
  );
}

test('a block outside a shortened board window is clipped off the board and keeps its times', async () => {
  const { app, path } = await startWithDocument(
    'late.json',
    documentWith({
      blocks: [{ title: 'Late Set', startMinutes: 1320, endMinutes: 1380 }],
    }),
  );
  try {
    await until(() => blockTitled(app, 'Late Set'), 'the late block');
    await clickOn(app, '.settings-wrapper .btn');
    await app.waitFor('document.querySelector(".settings-page")');
    await typeSetting(app, '#settings-duration', '8');
    await waitForTitle(app, '* late.json - DAYLOOM');
    await clickOn(app, '.back-btn');
    await until(
      async () =>
        (await text(app, '.time-marker:last-child')) === '20:00' &&
        (await blockTitled(app, 'Late Set')),
      'the board from 12:00 to 20:00',
    );

    // The block lies below the board's last hour. At the end of the board nothing of it is
    // drawn: not over the track's last hour, not in the margin below it, so none of its edges
    // can be taken hold of there.
    await scrollIntoSight(
      app,
      () => box(app, '.time-marker:last-child'),
      'the end of the board in sight',
    );
    const column = await box(app, '.track-area');
    const drawn = await app.runInPage(
      `const [x, top] = arguments;
       const hits = [];
       for (let y = top; y < innerHeight; y += 4) {
         if (document.elementFromPoint(x, y)?.closest('.time-block')) hits.push(y);
       }
       return hits;`,
      [Math.round(column.cx), Math.round(column.y + column.height - 80)],
    );
    assert.deepEqual(drawn, []);
    const late = await blockTitled(app, 'Late Set');
    assert.ok(late.box.y >= column.y + column.height, JSON.stringify({ late, column }));

    await chord(app, KEY.control, 's');
    await waitForTitle(app, 'late.json - DAYLOOM');
    const saved = JSON.parse(await readFile(path, 'utf8'));
    assert.deepEqual([saved.config.startHour, saved.config.endHour], [12, 20]);
    assert.deepEqual(spans(saved), [[1320, 1380]]);
  } finally {
    await stopPlanner(app);
  }
});

/**
 * Moves the keyboard focus backwards with Shift+Tab until it is on an element matching
 * `selector` with the text `label`: the panel's backdrop keeps the pointer from the rest of the
 * page, the keyboard still reaches it.
 */
async function tabBackTo(app, selector, label) {
  for (let presses = 0; presses < 200; presses++) {
    const there = await app.runInPage(
      `const focused = document.activeElement;
       return !!focused?.matches(arguments[0]) && focused.textContent.trim() === arguments[1];`,
      [selector, label],
    );
    if (there) return;
    await chord(app, KEY.shift, KEY.tab);
  }
  throw new Error(`Shift+Tab never reached "${label}"`);
}

test('a new block prepared before a CSV import took its track away is refused', async () => {
  const app = await startPlanner();
  const csvPath = join(app.plannerHome, 'program.csv');
  await writeFile(
    csvPath,
    'day,trackName,meta,title,startTime,endTime,status\n' +
      'Day 1,Main Stage,,Doors,13:00,14:00,confirmed\n' +
      'Day 1,Tent B,,Workshop,15:00,16:00,planned\n',
  );
  try {
    const point = await trackPoint(app, 0, 17 * 60 + 2);
    await clickAt(app, point.x, point.y);
    await until(
      async () => (await text(app, '.side-panel.open .panel-title')) === 'ADD BLOCK',
      'the panel preparing a new block',
    );
    await focusIn(app, '.side-panel input');

    // File, "Import CSV..." by the keyboard, the panel still open.
    await tabBackTo(app, '.dropdown > .btn', 'File');
    await chord(app, KEY.enter);
    await until(
      () =>
        app.runInPage(
          'return document.activeElement?.matches(".dropdown-menu [role=menuitem]") ?? false',
        ),
      'the File menu with the focus on an entry',
    );
    for (let presses = 0; presses < 20; presses++) {
      const entry = await app.runInPage('return document.activeElement.textContent.trim()');
      if (entry.startsWith('Import CSV...')) break;
      await chord(app, KEY.arrowDown);
    }
    await chord(app, KEY.enter);
    // The question comes only when the document holds unsaved changes.
    const asked = await until(
      async () => (await question(app)) ?? ((await windowShown('Import from CSV')) && 'dialog'),
      'the import to start',
    );
    if (asked === 'Unsaved Changes') await answer(app, 'Import CSV');
    await answerDialog('Import from CSV', csvPath, { openLocation: true });
    await until(async () => (await boardBlocks(app)).length === 2, 'the imported blocks');
    assert.equal(await editorOpen(app), true);

    await editorInPlace(app);
    await clickOn(app, '.side-panel.open input');
    await focusIn(app, '.side-panel input');
    await typeText(app, 'Orphan');
    await clickOn(app, '.side-panel.open .btn-save');
    await until(
      async () =>
        (await text(app, '.side-panel .error-message')) ===
        'The track of this block no longer exists',
      'the error line',
    );
    assert.equal(await editorOpen(app), true);
    assert.deepEqual((await boardBlocks(app)).map((block) => block.title).sort(), [
      'Doors',
      'Workshop',
    ]);

    await clickOn(app, '.side-panel.open .close-btn');
    await until(async () => !(await editorOpen(app)), 'the panel to close');
    const saved = await saveAs(app, join(app.folder, 'imported.json'));
    assert.deepEqual(saved.blocks.map((block) => block.title).sort(), ['Doors', 'Workshop']);
    assert.deepEqual(
      saved.tracks.map((track) => track.name),
      ['Main Stage', 'Tent B'],
    );
  } finally {
    await stopPlanner(app);
  }
});
