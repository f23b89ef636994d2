// The board and the block editor from the keyboard and on a wide board, in the real window with
// real key, pointer and wheel input: times typed the way people type them, blocks opened by
// Enter and Space with the focus coming back without moving the board, the status chosen by
// keys, an Enter that answers a question left to the question, a move abandoned by Escape, and
// the hours and track names staying in view while a board of thirty tracks scrolls.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import {
  KEY,
  addBlock,
  blockTitled,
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
  startWithDocument,
  stopPlanner,
  text,
  trackPoint,
  typeText,
  until,
  waitForTitle,
  wheelAt,
  withPlanner,
} from './planner.mjs';

const ARROW_UP = '\uE013';
const SPACE = '\uE00D';

/** Waits for the block editor to be open and in place, its title field holding the focus. */
async function editorReady(app) {
  await until(() => editorOpen(app), 'the editor');
  await editorInPlace(app);
  await focusIn(app, '.side-panel input');
}

/** Moves the focus on with Tab, as the keyboard does, until it is in an element matching `selector`. */
async function tabTo(app, selector, limit = 40) {
  for (let i = 0; i < limit; i++) {
    if (
      await app.runInPage('return document.activeElement?.matches(arguments[0]) ?? false', [
        selector,
      ])
    ) {
      return;
    }
    await chord(app, KEY.tab);
  }
  throw new Error(`Tab never reached ${selector}`);
}

const focusedTitle = (app) =>
  app.runInPage(
    'return document.activeElement?.closest(".time-block")?.querySelector(".block-title")?.textContent.trim() ?? null',
  );

const scrollOf = (app) =>
  app.runInPage(
    `const area = document.querySelector('.timetable-section');
     return { left: area.scrollLeft, top: area.scrollTop, maxTop: area.scrollHeight - area.clientHeight };`,
  );

test('times typed in a row are read as people mean them; Up steps; what reads as no time is refused', async () => {
  await withPlanner(async (app) => {
    const point = await trackPoint(app, 0, 13 * 60 + 2);
    await clickAt(app, point.x, point.y);
    await editorReady(app);
    await typeText(app, 'Talk');
    await chord(app, KEY.tab);
    await chord(app, KEY.tab);
    await focusIn(app, '.time-input');
    await replaceText(app, '1500');
    assert.equal(await fieldValue(app, 'Start'), '1500');
    // Leaving the field reads it.
    await chord(app, KEY.tab);
    await until(async () => (await fieldValue(app, 'Start')) === '15:00', 'the start read');
    await replaceText(app, '4pm');
    await chord(app, KEY.enter);
    await until(
      async () =>
        (await blockTitled(app, 'Talk'))?.time === '15:00 - 16:00' && !(await editorOpen(app)),
      'the block saved at 15:00 - 16:00',
    );

    // Up moves the end by the field's 15 minutes; Enter saves what it shows.
    const talk = await blockTitled(app, 'Talk');
    await clickAt(app, talk.box.cx, talk.box.cy);
    await editorReady(app);
    await chord(app, KEY.tab);
    await chord(app, KEY.tab);
    await chord(app, KEY.tab);
    await focusIn(app, '.time-input');
    await chord(app, ARROW_UP);
    await until(async () => (await fieldValue(app, 'End')) === '16:15', 'the end stepped');
    await replaceText(app, '0930');
    await chord(app, KEY.enter);
    // 09:30 lies before the board window: it is read, and refused by the window check.
    await until(
      async () => (await text(app, '.error-message')) === 'Time must be between 12:00 and 00:00',
      'the window message',
    );
    assert.equal(await fieldValue(app, 'End'), '09:30');
    await replaceText(app, 'later');
    await chord(app, KEY.enter);
    await until(
      async () => (await text(app, '.error-message')) === 'Please enter a complete end time',
      'the incomplete-time message',
    );
    assert.equal(await fieldValue(app, 'End'), 'later');
    assert.equal(
      await exists(app, '.side-panel .time-input.unreadable[aria-invalid="true"]'),
      true,
    );
    assert.equal(await editorOpen(app), true);
    await replaceText(app, '3:30 pm');
    await chord(app, KEY.enter);
    await until(
      async () =>
        (await blockTitled(app, 'Talk'))?.time === '15:00 - 15:30' && !(await editorOpen(app)),
      'the block saved at 15:00 - 15:30',
    );
  });
});

test('Enter and Space open a focused block, Space scrolls nothing, and the focus comes back', async () => {
  await withPlanner(async (app) => {
    await addBlock(app, 0, 16 * 60, 'Keys');

    await tabTo(app, '.time-block');
    assert.equal(await focusedTitle(app), 'Keys');
    await chord(app, KEY.enter);
    await editorReady(app);
    assert.equal(await text(app, '.side-panel .panel-title'), 'EDIT BLOCK');
    await replaceText(app, 'Keyboard');
    await chord(app, KEY.enter);
    await until(
      async () => (await focusedTitle(app)) === 'Keyboard',
      'the focus back on the block',
    );
    assert.equal(await editorOpen(app), false);

    const before = await scrollOf(app);
    await chord(app, SPACE);
    await editorReady(app);
    await framesDrawn(app);
    assert.deepEqual(await scrollOf(app), before);
    assert.equal(await fieldValue(app, 'Title'), 'Keyboard');
    await clickOn(app, '.btn-cancel');
    await until(
      async () => (await focusedTitle(app)) === 'Keyboard',
      'the focus back after Cancel',
    );
  });
});

test('a block saved from a sweep, or an editor left by Cancel, leaves the board where it was', async () => {
  await withPlanner(async (app) => {
    const before = await scrollOf(app);
    for (const [hour, leave] of [
      [15, 'save'],
      [17, 'cancel'],
    ]) {
      const from = await trackPoint(app, 0, hour * 60 + 2);
      await pointer(
        app,
        moveTo(from.x, from.y),
        press(),
        ...glide(from, { x: from.x, y: from.y + 60 }),
        release(),
      );
      await editorReady(app);
      if (leave === 'save') {
        await typeText(app, 'Swept');
        await chord(app, KEY.enter);
        await until(
          async () => (await blockTitled(app, 'Swept')) && !(await editorOpen(app)),
          'the swept block saved',
        );
      } else {
        // Escape leaves the editor open; Cancel closes it.
        await chord(app, KEY.escape);
        await framesDrawn(app);
        assert.equal(await editorOpen(app), true);
        await clickOn(app, '.btn-cancel');
        await until(async () => !(await editorOpen(app)), 'the editor to close');
      }
      // The focus is back on the track area that the sweep pressed, and nothing scrolled to it.
      await focusIn(app, '.track-area');
      await framesDrawn(app);
      assert.deepEqual(await scrollOf(app), before, `after ${leave}`);
    }
  });
});

test('the status list opened by Enter: Down, Down and Enter choose the status two after the current one', async () => {
  await withPlanner(async (app) => {
    await addBlock(app, 0, 14 * 60, 'Status');
    const block = await blockTitled(app, 'Status');
    await clickAt(app, block.box.cx, block.box.cy);
    await editorReady(app);
    await tabTo(app, '.side-panel .select-trigger');
    assert.equal(await text(app, '.side-panel .select-value'), 'Planned');
    await chord(app, KEY.enter);
    await until(() => exists(app, '.side-panel .select-content'), 'the status list');
    await chord(app, KEY.arrowDown);
    await chord(app, KEY.arrowDown);
    await chord(app, KEY.enter);
    await until(
      async () => !(await exists(app, '.side-panel .select-content')),
      'the status list to close',
    );
    assert.equal(await text(app, '.side-panel .select-value'), 'Confirmed');
  });
});

test('Enter that answers the save question leaves the focused block closed', async () => {
  const { app, path } = await startWithDocument('keys.json', {
    version: 1,
    config: { startHour: 12, endHour: 24, timeResolution: 15, pixelsPerHour: 80 },
    tracks: [{ id: 't', name: 'Hall', order: 0 }],
    blocks: [
      {
        id: 'b',
        trackId: 't',
        title: 'Focused',
        startMinutes: 840,
        endMinutes: 900,
        status: 'planned',
        day: 'Day 1',
      },
    ],
    days: ['Day 1'],
    currentDay: 'Day 1',
  });
  try {
    await until(() => blockTitled(app, 'Focused'), 'the block drawn');
    await clickOn(app, '.zoom-btn[aria-label="Zoom in"]');
    await waitForTitle(app, '* keys.json - DAYLOOM');
    await tabTo(app, '.time-block');
    assert.equal(await focusedTitle(app), 'Focused');

    // Another program writes the file meanwhile.
    const theirs = JSON.parse(await readFile(path, 'utf8'));
    theirs.tracks[0].name = 'Their Hall';
    await writeFile(path, JSON.stringify(theirs, null, 2));

    await chord(app, KEY.control, 's');
    await until(
      async () => (await question(app)) === 'File Changed on Disk',
      'the question "File Changed on Disk"',
    );
    await chord(app, KEY.enter);
    await waitForTitle(app, 'keys.json - DAYLOOM');
    await framesDrawn(app);
    assert.equal(await editorOpen(app), false);
    assert.equal(await focusedTitle(app), 'Focused');
    assert.equal(JSON.parse(await readFile(path, 'utf8')).config.pixelsPerHour, 100);
  } finally {
    await stopPlanner(app);
  }
});

test('a move abandoned by Escape leaves the block, and the release long after opens nothing', async () => {
  await withPlanner(async (app) => {
    await addBlock(app, 0, 14 * 60, 'Held');
    const held = await blockTitled(app, 'Held');
    const placed = held.time;
    const from = { x: held.box.cx, y: held.box.y + 20 };
    for (const travel of [40, 2]) {
      await pointer(
        app,
        moveTo(from.x, from.y),
        press(),
        ...glide(from, { x: from.x, y: from.y + travel }),
      );
      if (travel >= 5) await until(() => exists(app, '.drag-ghost'), 'the move outline');
      await until(() => exists(app, '.time-block.dragging'), 'the pressed block');
      await chord(app, KEY.escape);
      await until(async () => !(await exists(app, '.time-block.dragging')), 'the move to end');
      // The button stays down well past any guard a block keeps after a gesture.
      const escaped = await app.runInPage('return performance.now()');
      await until(
        async () => (await app.runInPage('return performance.now()')) > escaped + 400,
        'time to pass in the page',
      );
      await pointer(app, moveTo(from.x, from.y), release());
      await framesDrawn(app);
      await framesDrawn(app);
      assert.equal(await editorOpen(app), false, `the release after a move of ${travel} px`);
      assert.equal((await blockTitled(app, 'Held')).time, placed);
    }
    // A plain click afterwards opens the block as always.
    await clickAt(app, from.x, from.y);
    await until(() => editorOpen(app), 'the editor after a plain click');
  });
});

/** What is drawn at a viewport point: the element's classes and the text of its line. */
const drawnAt = (app, x, y) =>
  app.runInPage(
    `const element = document.elementFromPoint(arguments[0], arguments[1]);
     return {
       block: element?.closest('.time-block') !== null && element?.closest('.time-block') !== undefined,
       marker: element?.closest('.time-marker')?.textContent.trim() ?? null,
       track: element?.closest('.track-column .header-cell')?.querySelector('.track-name')?.textContent.trim() ?? null,
       time: element?.closest('.time-column .header-cell')?.textContent.trim() ?? null,
     };`,
    [Math.round(x), Math.round(y)],
  );

/** Turns the wheel over the board, a notch at a time, until its scroll position is `done`. */
const scrollUntil = (app, direction, done) =>
  until(
    async () => {
      if (done(await scrollOf(app))) return true;
      const area = await box(app, '.timetable-section');
      await wheelAt(area.cx, area.cy, direction);
      return false;
    },
    `the board to scroll ${direction}`,
    60000,
  );

test('on a board of thirty tracks the hours and the track names stay in view while it scrolls both ways', async () => {
  const tracks = Array.from({ length: 30 }, (_, i) => ({
    id: `t${i}`,
    name: `Stage ${i + 1}`,
    order: i,
  }));
  const { app } = await startWithDocument('wide.json', {
    version: 1,
    config: {
      startHour: 12,
      endHour: 24,
      timeResolution: 15,
      pixelsPerHour: 80,
    },
    tracks,
    blocks: [
      // Written by hand: one block before the board window and one after it.
      {
        id: 'early',
        trackId: 't0',
        title: 'Early',
        startMinutes: 600,
        endMinutes: 780,
        status: 'planned',
        day: 'Day 1',
      },
      {
        id: 'late',
        trackId: 't0',
        title: 'Late',
        startMinutes: 1380,
        endMinutes: 1560,
        status: 'planned',
        day: 'Day 1',
      },
    ],
    days: ['Day 1'],
    currentDay: 'Day 1',
  });
  try {
    await until(
      async () =>
        (await app.runInPage('return document.querySelectorAll(".track-column").length')) === 30,
      'thirty tracks',
    );
    // The columns exist before their blocks are drawn: wait for the early block at the top of
    // the first track area, measured afresh while the board settles.
    const firstArea = await until(async () => {
      const area = await box(app, '.track-area', 0);
      const drawn = await drawnAt(app, area.x + area.width / 2, area.y + 10);
      return drawn.block ? area : null;
    }, 'the early block drawn at the top of the first track');
    const section = await box(app, '.timetable-section');
    const board = await box(app, '.timetable');

    // The early block ends at the top of its track area: above it lie the header and the
    // board's margin, neither covered by the block.
    const x = firstArea.x + firstArea.width / 2;
    assert.equal((await drawnAt(app, x, firstArea.y - 18)).track, 'Stage 1');
    assert.equal((await drawnAt(app, x, board.y - 8)).block, false);

    await scrollUntil(app, 'right', (now) => now.left >= 2000);
    await scrollUntil(app, 'down', (now) => now.top >= now.maxTop);
    const moved = await scrollOf(app);
    assert.ok(moved.top > 300, JSON.stringify(moved));

    // The time column is still at the left of the scroll area, with its header at the top.
    const column = await box(app, '.time-column');
    assert.ok(Math.abs(column.x - section.x) <= 1, JSON.stringify({ column, section }));
    const header = await box(app, '.time-column .header-cell');
    assert.ok(Math.abs(header.y - section.y) <= 1, JSON.stringify({ header, section }));
    assert.equal((await drawnAt(app, header.cx, header.cy)).time, 'TIME');
    // An hour label in the middle of the area is drawn, not covered by the tracks passing under it.
    const marker = await app.runInPage(
      `const middle = arguments[0];
       const labels = [...document.querySelectorAll('.time-marker')];
       const near = labels.find((label) => Math.abs(label.getBoundingClientRect().top - middle) < 60);
       if (!near) return null;
       const r = near.getBoundingClientRect();
       return { text: near.textContent.trim(), x: r.right - 4, y: r.top + r.height / 2 };`,
      [section.cy],
    );
    assert.ok(marker, 'an hour label near the middle of the area');
    assert.equal((await drawnAt(app, marker.x, marker.y)).marker, marker.text);
    // A track name is drawn at the top of the area, right of the time column.
    const name = await drawnAt(app, column.x + column.width + 120, header.cy);
    assert.match(name.track ?? '', /^Stage \d+$/);
    assert.notEqual(name.track, 'Stage 1');

    // Back to the start sideways, at the end of the day: the late block stops at the area's end.
    await scrollUntil(app, 'left', (now) => now.left === 0);
    const area = await box(app, '.track-area', 0);
    const bottom = area.y + area.height;
    assert.equal((await drawnAt(app, x, bottom - 10)).block, true);
    assert.equal((await drawnAt(app, x, bottom + 6)).block, false);
    assert.equal(
      (await drawnAt(app, x, (await box(app, '.track-column .header-cell', 0)).cy)).track,
      'Stage 1',
    );
  } finally {
    await stopPlanner(app);
  }
});
