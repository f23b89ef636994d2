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

// Half a pixel of slack: boxes are laid out on fractions, the scroll area's size on whole pixels.
const within = (inner, outer) =>
  inner.left >= outer.left - 0.5 &&
  inner.right <= outer.right + 0.5 &&
  inner.top >= outer.top - 0.5 &&
  inner.bottom <= outer.bottom + 0.5;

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

    const addDayRight = async () =>
      (await box(app, '.add-day-btn')).x + (await box(app, '.add-day-btn')).width;
    for (let days = 1; (await addDayRight()) <= 800; days++) {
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

    // The sideways wheel over the tabs brings the end of the strip into the window.
    const tabs = await box(app, '.day-tabs');
    const id = await programWindow();
    const geometry = await xdotool('getwindowgeometry', '--shell', id);
    const left = Number(/X=(-?\d+)/.exec(geometry)[1]);
    const top = Number(/Y=(-?\d+)/.exec(geometry)[1]);
    await until(async () => {
      await xdotool(
        'mousemove',
        String(Math.round(left + tabs.cx)),
        String(Math.round(top + tabs.cy)),
        'click',
        '7',
      );
      return (await addDayRight()) <= 800;
    }, '"Add Day" to scroll into the window');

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
