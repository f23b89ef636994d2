// The timetable board in the real window, driven by real pointer, wheel and key input: making
// blocks by click and by sweep, moving and resizing them, the block editor, days, tracks and
// the zoom. Each journey ends by checking the board or the document the program saved.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import {
  KEY,
  addBlock,
  addTrack,
  answerDialog,
  blockTitled,
  boardBlocks,
  box,
  chord,
  clickAt,
  clickOn,
  clickText,
  doubleClickAt,
  editorOpen,
  exists,
  fieldValue,
  focusIn,
  glide,
  handleBox,
  moveTo,
  pointer,
  press,
  release,
  replaceText,
  saveEditorWithTitle,
  startPlanner,
  startWithDocument,
  stopPlanner,
  text,
  trackPoint,
  typeText,
  until,
  wheelAt,
  windowShown,
} from './planner.mjs';
import { pngPixels } from './pngPixels.mjs';

/** A block of the track "main" on "Day 1"; without a status it has none. */
const mainBlock = (title, startMinutes, endMinutes, status) => ({
  id: `id-${title}`,
  trackId: 'main',
  title,
  startMinutes,
  endMinutes,
  ...(status === undefined ? {} : { status }),
  day: 'Day 1',
});

/** A document of one track, "Main", and one day holding `blocks`, from 12:00 to 24:00. */
const oneTrackDocument = (blocks) => ({
  version: 1,
  config: { startHour: 12, endHour: 24, timeResolution: 15, pixelsPerHour: 80 },
  tracks: [{ id: 'main', name: 'Main', order: 0 }],
  blocks,
  days: ['Day 1'],
  currentDay: 'Day 1',
});

test('each block is drawn with the stripe of its own status, red while it overlaps another', async () => {
  // Neighbours of different colours, so that a block drawn with another block's colour shows.
  const blocks = [
    mainBlock('planned', 750, 795),
    mainBlock('confirmed', 795, 840, 'confirmed'),
    mainBlock('warning', 840, 885, 'warning'),
    mainBlock('stored conflict', 885, 930, 'conflict'),
    mainBlock('confirmed again', 930, 975, 'confirmed'),
    mainBlock('overlapped', 990, 1035, 'confirmed'),
    mainBlock('overlapping', 1010, 1055, 'warning'),
  ];
  const { app } = await startWithDocument('stripes.json', oneTrackDocument(blocks));
  try {
    await until(() => exists(app, '.overlap-region'), 'the overlap drawn');
    // Away from every block, so that none is drawn hovered.
    await pointer(app, moveTo(700, 20));
    const expected = {
      planned: [0xff, 0xcc, 0x00],
      confirmed: [0x00, 0xcc, 0x66],
      warning: [0xff, 0x95, 0x00],
      'stored conflict': [0xff, 0x44, 0x44],
      'confirmed again': [0x00, 0xcc, 0x66],
      overlapped: [0xff, 0x44, 0x44],
      overlapping: [0xff, 0x44, 0x44],
    };
    // Inside the 1 px border, in the middle of the 3 px stripe; where blocks overlap the red
    // hatching lies over them, so the later one is read below it.
    const stripeAt = async (title) => {
      const { box: at } = await blockTitled(app, title);
      const y = title === 'overlapping' ? at.y + at.height - 10 : at.y + 10;
      return [Math.round(at.x + 2), Math.round(y)];
    };
    const points = Object.fromEntries(
      await Promise.all(blocks.map(async (b) => [b.title, await stripeAt(b.title)])),
    );
    // The overlapping blocks slide into their columns over a few frames.
    let colours = null;
    const inColour = () =>
      Object.entries(expected).every(([title, want]) =>
        colours[title].every((value, i) => Math.abs(value - want[i]) <= 16),
      );
    await until(async () => {
      const picture = pngPixels(await app.session.screenshot());
      colours = Object.fromEntries(
        Object.entries(points).map(([title, [x, y]]) => [title, picture.pixel(x, y)]),
      );
      return inColour();
    }, 'every stripe in its colour').catch(() => {});
    assert.ok(inColour(), JSON.stringify({ points, colours }));
  } finally {
    await stopPlanner(app);
  }
});

test('a sweep or a move across the text of blocks selects none of it', async () => {
  const { app } = await startWithDocument(
    'selection.json',
    oneTrackDocument([mainBlock('Opening act', 750, 780), mainBlock('Headliner', 840, 900)]),
  );
  try {
    const selected = () => app.runInPage('return String(window.getSelection());');
    // The page's text outside the board takes no selection while a gesture runs; the board's
    // scroll area keeps its own value, so that the engine neither restyles nor repaints the
    // board at the press and the release. This engine names the property with its prefix.
    const userSelect = (selector) =>
      app.runInPage(
        'return getComputedStyle(document.querySelector(arguments[0])).getPropertyValue("-webkit-user-select");',
        [selector],
      );
    const areaAtRest = await userSelect('.timetable-section');
    // From free space at 13:15 down over the headliner's title and time to 15:30.
    const from = await trackPoint(app, 0, 13 * 60 + 15);
    const to = await trackPoint(app, 0, 15 * 60 + 30);
    await pointer(app, moveTo(from.x, from.y), press(), ...glide(from, to));
    await until(() => exists(app, '.create-ghost'), 'the sweep outline');
    assert.equal(await selected(), '');
    assert.deepEqual(
      [await userSelect('.toolbar'), await userSelect('.timetable-section')],
      ['none', areaAtRest],
    );
    await pointer(app, release());
    await until(() => editorOpen(app), 'the editor after the sweep');
    await clickText(app, '.side-panel .btn-cancel', 'Cancel');
    await until(async () => !(await editorOpen(app)), 'the editor to close');

    // A move of the opening act down over the headliner, given up with Escape.
    const opening = await blockTitled(app, 'Opening act');
    const start = { x: opening.box.cx, y: opening.box.cy };
    await pointer(app, moveTo(start.x, start.y), press(), ...glide(start, to));
    await until(() => exists(app, '.drag-ghost'), 'the move outline');
    assert.equal(await selected(), '');
    await chord(app, KEY.escape);
    await pointer(app, release());
    assert.equal(await selected(), '');
  } finally {
    await stopPlanner(app);
  }
});

/** Saves with Ctrl+S through the save dialog and answers the document written. */
async function saveAs(app, path) {
  await chord(app, KEY.control, 's');
  await answerDialog('Save Timetable', path);
  return JSON.parse(await until(() => readFile(path, 'utf8'), 'the saved document'));
}

const byTitle = (document) =>
  Object.fromEntries(document.blocks.map((block) => [block.title, block]));

test('blocks are made by click and sweep, moved across tracks and resized with the pointer', async () => {
  const app = await startPlanner();
  try {
    await addTrack(app, 'Stage B');
    await until(
      async () => (await text(app, '.track-column:nth-child(3) .track-name')) === 'Stage B',
      'the new track',
    );

    // A click on free space proposes a default-length block centred on the pointer: 14:30 to 15:30.
    const clickPoint = await trackPoint(app, 0, 15 * 60 + 2);
    await clickAt(app, clickPoint.x, clickPoint.y);
    await until(() => editorOpen(app), 'the editor');
    assert.equal(await fieldValue(app, 'Start'), '14:30');
    assert.equal(await fieldValue(app, 'End'), '15:30');
    await saveEditorWithTitle(app, 'Clicked');

    // A sweep of 100 px from 17:00 covers 75 minutes.
    const sweepFrom = await trackPoint(app, 0, 17 * 60 + 2);
    const sweepTo = { x: sweepFrom.x, y: sweepFrom.y + 100 };
    await pointer(app, moveTo(sweepFrom.x, sweepFrom.y), press(), ...glide(sweepFrom, sweepTo));
    await until(() => exists(app, '.create-ghost'), 'the sweep outline');
    await pointer(app, release());
    await until(() => editorOpen(app), 'the editor after the sweep');
    assert.equal(await fieldValue(app, 'Start'), '17:00');
    assert.equal(await fieldValue(app, 'End'), '18:15');
    await saveEditorWithTitle(app, 'Swept');

    // Drag "Clicked" 40 px down into the second track: 15:00 to 16:00 there. The click that
    // ends the drag opens no editor.
    const clicked = await blockTitled(app, 'Clicked');
    const secondTrack = await box(app, '.track-area', 1);
    const dropAt = { x: secondTrack.cx, y: clicked.box.cy + 40 };
    await pointer(
      app,
      moveTo(clicked.box.cx, clicked.box.cy),
      press(),
      ...glide({ x: clicked.box.cx, y: clicked.box.cy }, dropAt),
    );
    await until(() => exists(app, '.track-column:nth-child(3) .drag-ghost'), 'the move outline');
    await pointer(app, release());
    const moved = await until(async () => {
      const block = await blockTitled(app, 'Clicked');
      return block?.track === 1 && block;
    }, 'the block in the second track');
    assert.equal(moved.time, '15:00 - 16:00');
    assert.equal(await editorOpen(app), false);

    // The bottom handle of "Swept" dragged 40 px down ends it 30 minutes later.
    const handle = await handleBox(app, 'Swept', 'bottom');
    await pointer(
      app,
      moveTo(handle.cx, handle.cy),
      press(),
      ...glide({ x: handle.cx, y: handle.cy }, { x: handle.cx, y: handle.cy + 40 }),
      release(),
    );
    await until(
      async () => (await blockTitled(app, 'Swept'))?.time === '17:00 - 18:45',
      'the resize',
    );
    assert.equal(await editorOpen(app), false);

    // Escape during a move past the threshold leaves the block where it was.
    const swept = await blockTitled(app, 'Swept');
    const from = { x: swept.box.cx, y: swept.box.y + 20 };
    await pointer(
      app,
      moveTo(from.x, from.y),
      press(),
      ...glide(from, { x: from.x, y: from.y + 80 }),
    );
    await until(() => exists(app, '.drag-ghost'), 'the move outline');
    await chord(app, KEY.escape);
    await until(async () => !(await exists(app, '.drag-ghost')), 'the outline to vanish');
    await pointer(app, release());
    const stayed = await blockTitled(app, 'Swept');
    assert.equal(stayed.time, '17:00 - 18:45');
    assert.equal(stayed.track, 0);

    const saved = await saveAs(app, join(app.folder, 'gestures.json'));
    const [first, second] = saved.tracks;
    const blocks = byTitle(saved);
    assert.deepEqual(Object.keys(blocks).sort(), ['Clicked', 'Swept']);
    assert.equal(second.name, 'Stage B');
    assert.deepEqual(
      { ...blocks.Clicked, id: undefined },
      {
        id: undefined,
        trackId: second.id,
        title: 'Clicked',
        startMinutes: 900,
        endMinutes: 960,
        status: 'planned',
        day: 'Day 1',
      },
    );
    assert.equal(blocks.Swept.trackId, first.id);
    assert.equal(blocks.Swept.startMinutes, 1020);
    assert.equal(blocks.Swept.endMinutes, 1125);
  } finally {
    await stopPlanner(app);
  }
});

test('a block is edited in the panel and deleted through the question', async () => {
  const app = await startPlanner();
  try {
    await addBlock(app, 0, 14 * 60, 'Soundcheck');

    // Edit the title and the status, then save with the button.
    const block = await blockTitled(app, 'Soundcheck');
    await clickAt(app, block.box.cx, block.box.cy);
    await until(
      async () => (await text(app, '.side-panel.open .panel-title')) === 'EDIT BLOCK',
      'the editor',
    );
    await focusIn(app, '.side-panel input');
    await replaceText(app, 'Line Check');
    await clickOn(app, '.side-panel .select-trigger');
    await clickText(app, '.select-option', 'Confirmed');
    await until(
      async () => (await text(app, '.side-panel .select-value')) === 'Confirmed',
      'the status',
    );
    await clickOn(app, '.btn-save');
    await until(
      async () => (await blockTitled(app, 'Line Check')) && !(await editorOpen(app)),
      'the edit',
    );

    // Delete, answered no: the block stays and is no longer under edit.
    const edited = await blockTitled(app, 'Line Check');
    await clickAt(app, edited.box.cx, edited.box.cy);
    await until(() => editorOpen(app), 'the editor');
    await clickOn(app, '.btn-delete');
    await until(async () => (await text(app, '#confirm-title')) === 'Delete Block', 'the question');
    assert.equal(
      await text(app, '.confirm-content'),
      'Are you sure you want to delete this block?',
    );
    await chord(app, KEY.escape);
    await until(async () => !(await blockTitled(app, 'Line Check'))?.editing, 'the mark to go');
    assert.ok(await blockTitled(app, 'Line Check'));
    assert.equal(await editorOpen(app), false);

    // Delete, answered yes.
    await clickAt(app, edited.box.cx, edited.box.cy);
    await until(() => editorOpen(app), 'the editor');
    await clickOn(app, '.btn-delete');
    await until(async () => (await text(app, '#confirm-title')) === 'Delete Block', 'the question');
    await clickText(app, '.confirm-actions button', 'Delete');
    await until(async () => (await boardBlocks(app)).length === 0, 'the block to go');

    const saved = await saveAs(app, join(app.folder, 'edited.json'));
    assert.deepEqual(saved.blocks, []);
  } finally {
    await stopPlanner(app);
  }
});

const dayTabs = (app) =>
  app.runInPage(
    `return [...document.querySelectorAll('.day-tab')].map((tab) => (tab.classList.contains('active') ? '*' : '') + tab.textContent.trim());`,
  );

const confirmDisabled = (app) =>
  app.runInPage(
    `return document.querySelector('.dialog-footer .btn-primary, .dialog-footer .btn-danger')?.disabled ?? null;`,
  );

test('days are added, switched and renamed; a track goes with its blocks', async () => {
  const app = await startPlanner();
  try {
    // "Add Day" proposes "Day 2" with its text selected; typing replaces it.
    await clickOn(app, '.add-day-btn');
    await focusIn(app, '.dialog-input');
    assert.deepEqual(
      await app.runInPage(
        'const f = document.activeElement; return [f.value, f.selectionStart, f.selectionEnd];',
      ),
      ['Day 2', 0, 5],
    );
    await typeText(app, 'Day 1');
    assert.equal(await confirmDisabled(app), true);
    // Escape and Ctrl+S stay in the field: the dialog is still open and takes the next keys,
    // and no save dialog opens (a stray one would still stand when the journey saves).
    await chord(app, KEY.escape);
    await chord(app, KEY.control, 's');
    await chord(app, KEY.backspace);
    await typeText(app, '2');
    assert.equal(await app.runInPage('return document.activeElement.value'), 'Day 2');
    assert.equal(await confirmDisabled(app), false);
    await chord(app, KEY.enter);
    await until(
      async () => (await dayTabs(app)).join() === 'Day 1,*Day 2',
      'the new day, selected',
    );

    await addBlock(app, 0, 14 * 60, 'Second Day Set');

    await clickText(app, '.day-tab', 'Day 1');
    await until(async () => (await boardBlocks(app)).length === 0, 'the first day, empty');
    await clickText(app, '.day-tab', 'Day 2');
    await until(async () => (await boardBlocks(app)).length === 1, 'the second day again');

    // A double-click on a tab that is not current selects it and opens "Rename Day".
    const firstTab = await box(app, '.day-tab', 0);
    await doubleClickAt(app, firstTab.cx, firstTab.cy);
    await until(
      async () => (await text(app, '.dialog-title')) === 'Rename Day',
      'the rename dialog',
    );
    await focusIn(app, '.dialog-input');
    assert.equal(await confirmDisabled(app), true);
    assert.deepEqual(await dayTabs(app), ['*Day 1', 'Day 2']);
    await typeText(app, 'Day 2');
    assert.equal(await confirmDisabled(app), true);
    await replaceText(app, '  Friday  ');
    await chord(app, KEY.enter);
    await until(async () => (await dayTabs(app)).join() === '*Friday,Day 2', 'the renamed day');

    // "Delete Track": Cancel keeps the track, "Delete Track" removes it with its blocks.
    await clickText(app, '.day-tab', 'Day 2');
    await clickOn(app, '.settings-btn');
    await clickOn(app, '.delete-track-btn');
    await until(async () => (await text(app, '.dialog-title')) === 'Delete Track', 'the question');
    assert.equal(
      await text(app, '.dialog-body .dialog-message'),
      'Are you sure you want to delete Track 1? This will also delete all blocks in this track.',
    );
    assert.equal(await text(app, '.dialog-body strong'), 'Track 1');
    await clickText(app, '.dialog-footer button', 'Cancel');
    await app.waitFor('!document.querySelector(".dialog-overlay")');
    assert.equal((await boardBlocks(app)).length, 1);

    await clickOn(app, '.delete-track-btn');
    await clickText(app, '.dialog-footer button', 'Delete Track');
    await until(() => exists(app, '.empty-state'), 'the empty state');
    assert.equal(await text(app, '.empty-state h2'), 'No Tracks Yet');
    assert.equal(await exists(app, '.timetable-section'), false);

    const saved = await saveAs(app, join(app.folder, 'days.json'));
    assert.equal(await windowShown('Save Timetable'), false);
    assert.deepEqual(saved.tracks, []);
    assert.deepEqual(saved.blocks, []);
    assert.deepEqual(saved.days, ['Friday', 'Day 2']);
    assert.equal(saved.currentDay, 'Day 2');
  } finally {
    await stopPlanner(app);
  }
});

test('Ctrl with the wheel zooms over the board, the plain wheel scrolls, the toolbar zooms too', async () => {
  const app = await startPlanner();
  try {
    const zoom = () => text(app, '.toolbar-value');
    const scrollTop = () =>
      app.runInPage('return document.querySelector(".timetable-section").scrollTop');
    const area = await box(app, '.track-area', 0);
    const over = { x: area.cx, y: area.y + 200 };

    await wheelAt(over.x, over.y, 'up', { ctrl: true });
    await until(async () => (await zoom()) === '100px/hr', 'the first zoom step');
    await wheelAt(over.x, over.y, 'up', { ctrl: true });
    await until(async () => (await zoom()) === '120px/hr', 'the second zoom step');
    await wheelAt(over.x, over.y, 'down', { ctrl: true });
    await until(async () => (await zoom()) === '100px/hr', 'the zoom out');
    // A sideways turn zooms in.
    await wheelAt(over.x, over.y, 'left', { ctrl: true });
    await until(async () => (await zoom()) === '120px/hr', 'the sideways zoom');
    await wheelAt(over.x, over.y, 'down', { ctrl: true });
    await until(async () => (await zoom()) === '100px/hr', 'the zoom out');
    assert.equal(await scrollTop(), 0);
    assert.equal(
      await app.runInPage('return window.visualViewport?.scale ?? 1'),
      1,
      'the page itself is not zoomed',
    );
    assert.equal(
      await text(app, '.titlebar-title'),
      '* Untitled - DAYLOOM',
      'a zoom step is an unsaved change',
    );

    await wheelAt(over.x, over.y, 'down');
    await until(async () => (await scrollTop()) > 0, 'the board to scroll');
    assert.equal(await zoom(), '100px/hr');

    // Over the toolbar Ctrl and the wheel do nothing.
    const toolbar = await box(app, '.toolbar');
    await wheelAt(toolbar.cx, toolbar.cy, 'up', { ctrl: true });
    await clickOn(app, '.zoom-btn[aria-label="Zoom in"]');
    await until(async () => (await zoom()) === '120px/hr', 'the "+" button');
    await clickOn(app, '.zoom-btn[aria-label="Zoom out"]');
    await clickOn(app, '.zoom-btn[aria-label="Zoom out"]');
    await until(async () => (await zoom()) === '80px/hr', 'the "-" button');

    const saved = await saveAs(app, join(app.folder, 'zoom.json'));
    assert.equal(saved.config.pixelsPerHour, 80);
  } finally {
    await stopPlanner(app);
  }
});
