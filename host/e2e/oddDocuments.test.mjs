// Hand-written documents with values the program never writes, opened from "Open Recent" in the
// real program: a zoom and a step the board cannot draw take their defaults, a zoom outside the
// zoom controls' range is kept, and days that only the blocks name get tabs. Input is the user's:
// the pointer in the page and Ctrl+S.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFile, readFile, stat, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import {
  KEY,
  blockTitled,
  boardBlocks,
  chord,
  clickOn,
  clickText,
  editorInPlace,
  listRecent,
  openRecent,
  plannerDataHome,
  text,
  until,
  waitForTitle,
  withPlanner,
} from './planner.mjs';

const fixtures = resolve(import.meta.dirname, '../../ui/core/fixtures');

/**
 * Starts the program with the fixture copied into its data folder as its one recent document;
 * with `contents`, the document is that text instead.
 */
async function withRecent(fixture, body, contents) {
  const dataHome = await plannerDataHome();
  const path = join(dataHome, fixture);
  if (contents === undefined) await copyFile(join(fixtures, fixture), path);
  else await writeFile(path, contents);
  await listRecent(dataHome, [path]);
  await withPlanner(
    async (app) => {
      await openRecent(app, fixture);
      await waitForTitle(app, `${fixture} - DAYLOOM`);
      await body(app, path);
    },
    { dataHome },
  );
}

/**
 * The time axis's height and the distances between its hour marks: where each label is placed,
 * on its hour, not where it is drawn (the first hangs below its hour, the others are centred).
 */
const hourMarks = (app) =>
  app.runInPage(`
    const column = document.querySelector('.time-markers');
    const tops = [...column.querySelectorAll('.time-marker')].map((m) => m.offsetTop);
    return { height: column.getBoundingClientRect().height, gaps: tops.slice(1).map((top, i) => top - tops[i]) };`);

test('a zoom of 0 and a step of 0 open at the default 80 px an hour and 15 minutes', async () => {
  await withRecent('odd-zoom.json', async (app, path) => {
    assert.equal(await text(app, '.zoom-section .toolbar-value'), '80px/hr');
    // The window 9 to 13 at 80 pixels an hour: five marks 80 pixels apart.
    assert.deepEqual(await hourMarks(app), {
      height: 320,
      gaps: [80, 80, 80, 80],
    });
    const opening = await blockTitled(app, 'Opening');
    assert.equal(opening.box.height, 80);

    // The next save writes the held values.
    const written = (await stat(path)).mtimeMs;
    await chord(app, KEY.control, 's');
    await until(async () => (await stat(path)).mtimeMs !== written, 'the save');
    const saved = JSON.parse(await readFile(path, 'utf8'));
    assert.deepEqual(saved.config, {
      startHour: 9,
      endHour: 13,
      timeResolution: 15,
      pixelsPerHour: 80,
    });

    // The zoom goes on from there.
    await clickOn(app, '.zoom-btn[aria-label="Zoom in"]');
    await until(
      async () => (await text(app, '.zoom-section .toolbar-value')) === '100px/hr',
      'the zoom',
    );
    assert.equal((await hourMarks(app)).height, 400);
  });
});

test('a zoom of 300 opens as stored, and the zoom steps go on from there', async () => {
  const document = JSON.stringify({
    version: 1,
    config: { startHour: 12, endHour: 14, timeResolution: 15, pixelsPerHour: 300 },
    tracks: [{ id: 'a', name: 'Hall', order: 0 }],
    blocks: [],
    days: ['Day 1'],
    currentDay: 'Day 1',
  });
  await withRecent(
    'close-zoom.json',
    async (app) => {
      assert.equal(await text(app, '.zoom-section .toolbar-value'), '300px/hr');
      assert.deepEqual(await hourMarks(app), { height: 600, gaps: [300, 300] });
      await clickOn(app, '.zoom-btn[aria-label="Zoom out"]');
      await until(
        async () => (await text(app, '.zoom-section .toolbar-value')) === '280px/hr',
        'the zoom out',
      );
      assert.equal((await hourMarks(app)).height, 560);
    },
    document,
  );
});

const tabs = (app) =>
  app.runInPage(`return [...document.querySelectorAll('.day-tab')].map((tab) =>
    (tab.classList.contains('active') ? '*' : '') + tab.textContent.trim())`);

const shownTitles = async (app) => (await boardBlocks(app)).map((block) => block.title).sort();

test('days that only the blocks name get tabs, and each tab shows its blocks', async () => {
  await withRecent('unlisted-days.json', async (app) => {
    // The file lists Friday alone and selects Monday, which no tab names.
    assert.deepEqual(await tabs(app), ['*Friday', 'Saturday', 'Sunday']);
    assert.deepEqual(await shownTitles(app), ['Friday talk']);
    await clickText(app, '.day-tab', 'Saturday');
    await until(async () => (await tabs(app))[1] === '*Saturday', 'Saturday to be selected');
    await until(
      async () => (await shownTitles(app)).join() === 'Saturday talk,Second Saturday talk',
      "Saturday's blocks",
    );
    await clickText(app, '.day-tab', 'Sunday');
    await until(async () => (await shownTitles(app)).join() === 'Sunday talk', "Sunday's blocks");
  });
});

test('an end hour of 1e999 opens to a board of the default hours', async () => {
  // JSON.stringify cannot write 1e999; JSON.parse reads it as Infinity.
  const document =
    '{"version":1,"config":{"startHour":9,"endHour":1e999,"timeResolution":15,"pixelsPerHour":80},' +
    '"tracks":[{"id":"a","name":"Hall","order":0}],"blocks":[],"days":["Day 1"],"currentDay":"Day 1"}';
  await withRecent(
    'infinite-hours.json',
    async (app) => {
      // The end reads as not set, so the board runs from 9 to the default 24: 16 marks.
      const labels = await app.runInPage(
        `return [...document.querySelectorAll('.time-marker')].map((m) => m.textContent.trim())`,
      );
      assert.equal(labels.length, 16);
      assert.equal(labels[0], '09:00');
      assert.equal(labels.at(-1), '00:00');
      assert.deepEqual(await hourMarks(app), {
        height: 15 * 80,
        gaps: Array(15).fill(80),
      });
    },
    document,
  );
});

test('a block with a 20 MB title opens drawn as far as its line shows; the file keeps it whole', async () => {
  const title = 'Midnight '.repeat((20 * 1024 * 1024) / 9);
  const document = JSON.stringify({
    version: 1,
    config: { startHour: 9, endHour: 18, timeResolution: 15, pixelsPerHour: 80 },
    tracks: [{ id: 'a', name: 'Hall', order: 0 }],
    blocks: [
      {
        id: 'b',
        trackId: 'a',
        title,
        startMinutes: 600,
        endMinutes: 720,
        status: 'planned',
        day: 'Day 1',
      },
    ],
    days: ['Day 1'],
    currentDay: 'Day 1',
  });
  await withRecent(
    'long-title.json',
    async (app, path) => {
      const line = await app.runInPage(`
        const line = document.querySelector('.time-block.normal .block-title');
        return {
          text: line.textContent,
          overflow: getComputedStyle(line).textOverflow,
          cut: line.scrollWidth > line.clientWidth,
        };`);
      assert.deepEqual(line, {
        text: `${title.slice(0, 1000)}…`,
        overflow: 'ellipsis',
        cut: true,
      });

      // The editor holds the whole title, and so does the file that the next save writes.
      await clickOn(app, '.time-block');
      await editorInPlace(app);
      const written = (await stat(path)).mtimeMs;
      await chord(app, KEY.control, 's');
      await until(async () => (await stat(path)).mtimeMs !== written, 'the save', 60000);
      const saved = JSON.parse(await readFile(path, 'utf8'));
      assert.equal(saved.blocks[0].title.length, title.length);
      assert.ok(saved.blocks[0].title === title);
    },
    document,
  );
});
