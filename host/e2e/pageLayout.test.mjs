// The timetable page's layout in the real window: native controls in the dark look, and a bar of
// day tabs that stays usable when it holds more days than the window is wide.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import {
  KEY,
  box,
  chord,
  clickAt,
  clickOn,
  exists,
  focusIn,
  replaceText,
  startPlanner,
  stopPlanner,
  text,
  typeText,
  until,
  wheelAt,
} from './planner.mjs';

const run = promisify(execFile);
const xdotool = async (...args) => (await run('xdotool', args)).stdout.trim();

async function programWindow() {
  const [id] = (await xdotool('search', '--onlyvisible', '--name', '^Dayloom$')).split('\n');
  return id;
}

/** The edges of the `index`-th element matching `selector` in the viewport, or null. */
const edgesOf = (app, selector, index = 0) =>
  app.runInPage(
    `const element = document.querySelectorAll(arguments[0])[arguments[1]];
     if (!element) return null;
     const { left, top, right, bottom } = element.getBoundingClientRect();
     return { left, top, right, bottom };`,
    [selector, index],
  );

/**
 * The strip of day tabs: its box, the part of it that shows its content (the box without its
 * scroll bar), how far it is scrolled and by how much its content is wider than it shows.
 */
const dayStrip = (app) =>
  app.runInPage(`
    const strip = document.querySelector('.day-tabs');
    const { left, top, right, bottom } = strip.getBoundingClientRect();
    const shownLeft = left + strip.clientLeft;
    const shownTop = top + strip.clientTop;
    return {
      box: { left, top, right, bottom },
      shown: {
        left: shownLeft,
        top: shownTop,
        right: shownLeft + strip.clientWidth,
        bottom: shownTop + strip.clientHeight,
      },
      scrollLeft: strip.scrollLeft,
      overflow: strip.scrollWidth - strip.clientWidth,
    };`);

const middleOf = (edges) => ({
  x: (edges.left + edges.right) / 2,
  y: (edges.top + edges.bottom) / 2,
});

const overlaps = (a, b) =>
  a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// Half a pixel of slack: boxes are laid out on fractions, the scroll area's size on whole pixels.
const within = (inner, outer) =>
  inner.left >= outer.left - 0.5 &&
  inner.right <= outer.right + 0.5 &&
  inner.top >= outer.top - 0.5 &&
  inner.bottom <= outer.bottom + 0.5;

/** Turns the wheel sideways over the strip until the element shows whole in it; its edges. */
const bringIntoStrip = (app, selector, index = 0) =>
  until(async () => {
    const target = await edgesOf(app, selector, index);
    const strip = await dayStrip(app);
    if (within(target, strip.shown)) return target;
    const { x, y } = middleOf(strip.shown);
    await wheelAt(x, y, target.left < strip.shown.left ? 'left' : 'right');
    return null;
  }, `${selector} ${index} to show in the strip`);

/**
 * Whether the element shows whole: the pointer just inside each of its corners and at its middle
 * lands on it, not on something that lies over it.
 */
const showsWhole = (app, selector, index = 0) =>
  app.runInPage(
    `const element = document.querySelectorAll(arguments[0])[arguments[1]];
     const { left, top, right, bottom } = element.getBoundingClientRect();
     const points = [[left + 1, top + 1], [right - 1, top + 1], [left + 1, bottom - 1],
       [right - 1, bottom - 1], [(left + right) / 2, (top + bottom) / 2]];
     return points.every(([x, y]) => element.contains(document.elementFromPoint(x, y)));`,
    [selector, index],
  );

test('number fields take the dark look of the page, not the light theme of the system', async () => {
  const app = await startPlanner();
  try {
    await clickOn(app, '.settings-btn');
    await until(() => exists(app, '.track-settings input'), 'the track time settings');
    const schemes = await app.runInPage(
      `const field = document.querySelector('.track-settings input[type=number]');
       return [getComputedStyle(document.documentElement).colorScheme, getComputedStyle(field).colorScheme];`,
    );
    assert.deepEqual(schemes, ['dark', 'dark']);
  } finally {
    await stopPlanner(app);
  }
});

test('at the narrowest window many day tabs scroll sideways and "Add Day" stays within reach', async () => {
  const app = await startPlanner();
  try {
    await xdotool('windowsize', await programWindow(), '800', '800');
    await app.waitFor('innerWidth === 800');
    const addTrackHeight = (await box(app, '.add-track-btn')).height;

    // One block, so that the settings callout, which hangs over the end of the bar while the
    // document has none, is gone.
    const area = await box(app, '.track-area');
    await clickAt(app, area.cx, area.y + 100);
    await focusIn(app, '.side-panel input');
    await typeText(app, 'Opening');
    await chord(app, KEY.enter);
    await app.waitFor('!document.querySelector(".settings-hint")');

    for (let days = 1; (await dayStrip(app)).overflow <= 0; days++) {
      assert.ok(days < 20, 'the day tabs fill the bar');
      await clickOn(app, '.add-day-btn');
      await focusIn(app, '.dialog-input');
      await chord(app, KEY.enter);
      await app.waitFor('!document.querySelector(".dialog-overlay")');
    }
    assert.equal(
      (await box(app, '.add-track-btn')).height,
      addTrackHeight,
      '"Add Track" keeps one line',
    );

    // The sideways wheel over the tabs takes the strip back to its start, where "Add Day" lies
    // beyond the strip's end, and forth again until it shows.
    await until(async () => {
      const strip = await dayStrip(app);
      if (strip.scrollLeft === 0) return true;
      await wheelAt(middleOf(strip.shown).x, middleOf(strip.shown).y, 'left');
      return false;
    }, 'the strip to scroll back to its start');
    const strip = await dayStrip(app);
    assert.ok((await edgesOf(app, '.add-day-btn')).right > strip.shown.right);
    await bringIntoStrip(app, '.add-day-btn');

    await clickOn(app, '.add-day-btn');
    await focusIn(app, '.dialog-input');
    assert.equal(
      await app.runInPage('return document.querySelector(".dialog-title").textContent'),
      'Add Day',
    );
  } finally {
    await stopPlanner(app);
  }
});

test('with five long day names every tab and "Add Day" are reached and clicked, and nothing lies over them', async () => {
  const app = await startPlanner();
  try {
    const barHeight = (await box(app, '.page-actions')).height;
    const names = [2, 3, 4, 5, 6].map((n) => `Festival day number ${n}`);
    for (const name of names) {
      await clickOn(app, '.add-day-btn');
      await focusIn(app, '.dialog-input');
      await replaceText(app, name);
      await chord(app, KEY.enter);
      await app.waitFor('!document.querySelector(".dialog-overlay")');
      await until(async () => (await text(app, '.day-tab.active')) === name, name);
      // The new day's tab and "Add Day" after it show, ready for the next day.
      const strip = await dayStrip(app);
      assert.ok(within(await edgesOf(app, '.day-tab.active'), strip.shown), name);
      assert.ok(within(await edgesOf(app, '.add-day-btn'), strip.shown), `"Add Day" after ${name}`);
    }
    const strip = await dayStrip(app);
    assert.ok(strip.overflow > 0, 'the tabs are more than the strip shows');
    assert.equal((await box(app, '.page-actions')).height, barHeight, 'the bar keeps its height');
    const bar = await edgesOf(app, '.page-actions');
    const scrollBar = { ...strip.box, top: strip.shown.bottom };
    assert.ok(scrollBar.bottom > scrollBar.top, 'the strip shows its scroll bar');
    assert.ok(within(scrollBar, bar), 'the scroll bar stays inside the bar');
    const callout = await edgesOf(app, '.settings-hint');
    assert.ok(callout, 'the settings callout shows');

    const targets = [
      ...['Day 1', ...names].map((name, index) => ['.day-tab', index, name]),
      ['.add-day-btn', 0, 'Add Day'],
    ];
    for (const [selector, index, name] of targets) {
      const target = await bringIntoStrip(app, selector, index);
      assert.equal(overlaps(target, callout), false, `the callout lies over ${name}`);
      const { shown, box: stripBox } = await dayStrip(app);
      assert.equal(
        overlaps(target, { ...stripBox, top: shown.bottom }),
        false,
        `the scroll bar lies over ${name}`,
      );
      assert.ok(await showsWhole(app, selector, index), `${name} shows whole`);
      await clickOn(app, selector, index);
      if (selector === '.add-day-btn') {
        await focusIn(app, '.dialog-input');
        assert.equal(await text(app, '.dialog-title'), 'Add Day');
      } else {
        await until(async () => (await text(app, '.day-tab.active')) === name, `${name} chosen`);
      }
    }
  } finally {
    await stopPlanner(app);
  }
});

test("the first hour shows whole under the header; scrolled one wheel notch, the board shows a track's time settings whole below its header", async () => {
  const app = await startPlanner();
  try {
    assert.equal(await text(app, '.time-marker'), '12:00');
    assert.ok(await showsWhole(app, '.time-marker'), 'the first hour label shows whole');
    const timeHeader = await edgesOf(app, '.time-column .header-cell');
    assert.ok((await edgesOf(app, '.time-marker')).top >= timeHeader.bottom - 0.5);

    const area = await box(app, '.track-area');
    await wheelAt(area.cx, area.y + 200, 'down');
    const section = () =>
      app.runInPage(`
        const section = document.querySelector('.timetable-section');
        const { left, top } = section.getBoundingClientRect();
        return {
          scrollTop: section.scrollTop,
          shown: { left, top, right: left + section.clientWidth, bottom: top + section.clientHeight },
        };`);
    await until(async () => (await section()).scrollTop > 0, 'the board to scroll');
    await clickOn(app, '.settings-btn');
    await until(() => exists(app, '.track-settings'), 'the track time settings');

    const header = await edgesOf(app, '.track-column .header-cell');
    const panel = await edgesOf(app, '.track-settings');
    const board = (await section()).shown;
    assert.ok(header.top >= board.top - 0.5, 'the header stays at the top of the board');
    assert.ok(panel.top >= header.bottom - 0.5, 'the panel lies below the header');
    assert.ok(panel.top <= header.bottom + 0.5, 'the panel lies right under the header');
    assert.ok(within(panel, board), 'the panel lies within the board');
    for (const selector of [
      '.track-settings .time-field:nth-child(1) input',
      '.track-settings .time-field:nth-child(2) input',
      '.delete-track-btn',
    ]) {
      assert.ok(await showsWhole(app, selector), `${selector} shows whole`);
    }
  } finally {
    await stopPlanner(app);
  }
});
