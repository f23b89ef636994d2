// The settings page in the real program: reached through the client router, edited with real
// typing, scrolled with the wheel, and its "Restart Tutorial" bringing back the first step; the
// toolbar's way there and back, with the board starting at the hour typed.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import {
  KEY,
  chord,
  clickOn,
  focusIn,
  replaceText,
  settingsFileOf,
  startPlanner,
  stopPlanner,
  until,
  waitForTitle,
  withPlanner,
} from './planner.mjs';

const CONTROL = '\uE009';
const ENTER = '\uE007';

const text = (app, selector) =>
  app.runInPage(`return document.querySelector(${JSON.stringify(selector)})?.textContent ?? null`);

const value = (app, selector) =>
  app.runInPage(`return document.querySelector(${JSON.stringify(selector)}).value`);

const click = async (app, selector) => app.session.click(await app.session.findElement(selector));

/** Types each text key by key; a pair [modifier, key] presses the key with the modifier held. */
function keys(app, ...strokes) {
  const actions = [];
  for (const stroke of strokes) {
    if (Array.isArray(stroke)) {
      const [modifier, key] = stroke;
      actions.push(
        { type: 'keyDown', value: modifier },
        { type: 'keyDown', value: key },
        { type: 'keyUp', value: key },
        { type: 'keyUp', value: modifier },
      );
    } else {
      for (const key of stroke) {
        actions.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key });
      }
    }
  }
  return app.session.command('POST', '/actions', {
    actions: [{ type: 'key', id: 'keyboard', actions }],
  });
}

/** Replaces the text of a field by typing, then commits it with Enter. */
async function typeInto(app, selector, typed) {
  await click(app, selector);
  await keys(app, [CONTROL, 'a'], typed, ENTER);
}

/** Turns the mouse wheel over the middle of the element. */
async function wheel(app, selector, deltaY) {
  const origin = await app.session.findElement(selector);
  return app.session.command('POST', '/actions', {
    actions: [
      {
        type: 'wheel',
        id: 'wheel',
        actions: [
          {
            type: 'scroll',
            x: 0,
            y: 0,
            deltaX: 0,
            deltaY,
            origin: { 'element-6066-11e4-a52e-4f735466cecf': origin },
          },
        ],
      },
    ],
  });
}

test('the settings page: router, real typing, scrolling and "Restart Tutorial"', async () => {
  await withPlanner(async (app) => {
    await app.waitFor('document.querySelector(".titlebar-title")');
    assert.equal(await text(app, '.titlebar-title'), 'Untitled - DAYLOOM');

    // A link inside the page, followed by a real click, goes through the client router: the
    // page is not loaded again, so what the script left on the window is still there.
    await app.runInPage(`
      window.sameRun = true;
      const link = document.createElement('a');
      link.href = 'settings';
      link.className = 'to-settings';
      link.textContent = 'Settings';
      link.style.cssText = 'position: fixed; left: 8px; bottom: 8px;';
      document.querySelector('.app').append(link);`);
    await click(app, '.to-settings');
    await app.waitFor('document.querySelector(".settings-page")');
    assert.equal(await app.runInPage('return location.pathname'), '/settings');
    assert.equal(await app.runInPage('return window.sameRun === true'), true);
    assert.equal(await value(app, '#settings-start-hour'), '12');
    assert.equal(await value(app, '#settings-duration'), '12');

    await typeInto(app, '#settings-start-hour', '8');
    await app.waitFor('document.querySelector(".titlebar-title").textContent.startsWith("* ")');
    assert.equal(await value(app, '#settings-start-hour'), '8');
    assert.equal(await value(app, '#settings-duration'), '12');

    // A window that would end past the latest hour is refused and the text stays as typed.
    // Moving the start back to 12 then gives the saved range again, so the title bar's mark
    // goes: the refused length never reached the document.
    await typeInto(app, '#settings-duration', '100000000');
    assert.equal(await value(app, '#settings-duration'), '100000000');
    await typeInto(app, '#settings-start-hour', '12');
    await app.waitFor(
      'document.querySelector(".titlebar-title").textContent === "Untitled - DAYLOOM"',
    );
    assert.equal(await value(app, '#settings-duration'), '100000000');

    // The lower sections lie below the window's bottom edge until the page is scrolled.
    const roadmapBottom = () =>
      app.runInPage(
        'return document.querySelector(".roadmap-item").getBoundingClientRect().bottom',
      );
    const windowHeight = await app.runInPage('return window.innerHeight');
    assert.ok((await roadmapBottom()) > windowHeight, 'the roadmap note starts out of sight');
    await until(async () => {
      await wheel(app, '.settings-content', 200);
      return (await roadmapBottom()) <= windowHeight;
    }, 'the roadmap note to scroll into sight');
    assert.equal(
      await app.runInPage(
        'return getComputedStyle(document.querySelector(".roadmap-label")).color',
      ),
      'rgb(0, 188, 212)',
    );

    await click(app, '.help-item .btn');
    await app.waitFor('document.querySelector(".tutorial-overlay")');
    assert.equal(await text(app, '.step-indicator'), '1 / 7');
    await app.waitFor('!document.querySelector(".settings-page")');
    assert.equal(await app.runInPage('return location.pathname'), '/');
    assert.equal(await app.runInPage('return window.sameRun === true'), true);
    const stored = JSON.parse(await readFile(settingsFileOf(app.plannerHome), 'utf8'));
    assert.equal(stored.hasOpenedBefore, false);
  });
});

test('the start hour set on the settings page is where the board starts on the way back', async () => {
  const app = await startPlanner();
  try {
    const markers = () =>
      app.runInPage(
        'return [...document.querySelectorAll(".time-marker")].map((m) => m.textContent.trim())',
      );
    assert.deepEqual((await markers()).slice(0, 2), ['12:00', '13:00']);

    await clickOn(app, '.settings-wrapper .btn');
    await app.waitFor('document.querySelector(".settings-page")');
    await clickOn(app, '#settings-start-hour');
    await focusIn(app, '#settings-start-hour');
    await replaceText(app, '9');
    await chord(app, KEY.enter);
    await waitForTitle(app, '* Untitled - DAYLOOM');

    await clickOn(app, '.back-btn');
    await app.waitFor(
      'document.querySelector(".time-column") && !document.querySelector(".settings-page")',
    );
    // The window keeps its length: 9:00 to 21:00.
    const shown = await markers();
    assert.equal(shown[0], '09:00');
    assert.equal(shown.at(-1), '21:00');
    assert.equal(shown.length, 13);
  } finally {
    await stopPlanner(app);
  }
});
