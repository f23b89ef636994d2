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
  typeText,
  until,
} from './planner.mjs';

const run = promisify(execFile);
const xdotool = async (...args) => (await run('xdotool', args)).stdout.trim();

async function programWindow() {
  const [id] = (await xdotool('search', '--onlyvisible', '--name', '^Dayloom$')).split('\n');
  return id;
}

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
