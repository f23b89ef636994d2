// Drives the timetable page of the real program the way a user does: the pointer, the wheel
// and the keyboard go through WebDriver's input actions (the page receives trusted events from
// WebKit's own input pipeline), the native GTK file dialogs through xdotool. Conditions are
// polled, never waited for by time, so the tests hold on a loaded machine.

import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { promisify } from 'node:util';
import { startProgram } from './harness.mjs';

const run = promisify(execFile);

export const settingsFileOf = (dataHome) => join(dataHome, 'com.keswold.dayloom', 'config.json');

/** A data folder whose settings say the tutorial has been seen; it outlives a start. */
export async function plannerDataHome({ windowState = null, recentProjects = [] } = {}) {
  const dataHome = await mkdtemp(join(tmpdir(), 'dayloom-planner-'));
  await mkdir(join(dataHome, 'com.keswold.dayloom'));
  await writeFile(
    settingsFileOf(dataHome),
    JSON.stringify({ windowState, recentProjects, hasOpenedBefore: true }, null, 2),
  );
  return dataHome;
}

/** Lists `paths` as the recent documents in the settings of `dataHome`, keeping the rest. */
export async function listRecent(dataHome, paths) {
  const settings = JSON.parse(await readFile(settingsFileOf(dataHome), 'utf8'));
  await writeFile(
    settingsFileOf(dataHome),
    JSON.stringify({ ...settings, recentProjects: paths }, null, 2),
  );
}

/**
 * Starts the program on the timetable page, in `dataHome` or in a fresh data folder; `env` adds
 * environment variables for the program, and `readyTimeoutMs` bounds each wait of the start.
 */
export async function startPlanner({ dataHome, env = {}, readyTimeoutMs = 15000 } = {}) {
  const home = dataHome ?? (await plannerDataHome());
  const app = await startProgram({ env: { XDG_DATA_HOME: home, ...env }, readyTimeoutMs });
  app.plannerHome = home;
  await app.waitFor(
    'document.querySelector(".page-actions") && document.querySelector(".toolbar")',
    readyTimeoutMs,
  );
  return app;
}

/** Polls `check` until it answers something truthy and answers that. */
export async function until(check, what, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check().catch(() => undefined);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await delay(50);
  }
}

// ---------------------------------------------------------------------------------------------
// Reading the page.

/** The viewport box of the `index`-th element matching `selector`, or null. */
export function box(app, selector, index = 0) {
  return app.runInPage(
    `const element = document.querySelectorAll(arguments[0])[arguments[1]];
     if (!element) return null;
     const { x, y, width, height } = element.getBoundingClientRect();
     return { x, y, width, height, cx: x + width / 2, cy: y + height / 2 };`,
    [selector, index],
  );
}

export const text = (app, selector) =>
  app.runInPage('return document.querySelector(arguments[0])?.textContent?.trim() ?? null', [
    selector,
  ]);

export const exists = (app, selector) =>
  app.runInPage('return document.querySelector(arguments[0]) !== null', [selector]);

export const editorOpen = (app) => exists(app, '.side-panel.open');

/**
 * Waits for the block editor to be open and done sliding in: its computed transform is the
 * resting one, whatever the animation list says while frames are late.
 */
export const editorInPlace = (app) =>
  app.waitFor(
    'document.querySelector(".side-panel.open") && getComputedStyle(document.querySelector(".side-panel")).transform === "none"',
  );

/** The value of the block editor's field with the label. */
export const fieldValue = (app, label) =>
  app.runInPage(
    `const label = [...document.querySelectorAll('.side-panel label')].find((l) => l.textContent.trim() === arguments[0]);
     return label ? document.getElementById(label.htmlFor)?.value ?? null : null;`,
    [label],
  );

/** The blocks on the board: title, time text, track index and box, in document order. */
export function boardBlocks(app) {
  return app.runInPage(`
    const columns = [...document.querySelectorAll('.track-column')];
    return [...document.querySelectorAll('.time-block')].map((block) => {
      const { x, y, width, height } = block.getBoundingClientRect();
      return {
        title: block.querySelector('.block-title')?.textContent.trim() ?? '',
        time: block.querySelector('.block-time')?.textContent.trim() ?? '',
        track: columns.findIndex((column) => column.contains(block)),
        editing: block.classList.contains('editing'),
        box: { x, y, width, height, cx: x + width / 2, cy: y + height / 2 },
      };
    });`);
}

export async function blockTitled(app, title) {
  return (await boardBlocks(app)).find((block) => block.title === title) ?? null;
}

/**
 * The viewport point of `minutes` in track `trackIndex`, `dx` pixels in from its left edge, for
 * a board whose window starts at `startHour` and is drawn at `pixelsPerHour`.
 */
export async function trackPoint(
  app,
  trackIndex,
  minutes,
  { startHour = 12, pixelsPerHour = 80, dx = 40 } = {},
) {
  const area = await box(app, '.track-area', trackIndex);
  if (!area) throw new Error(`no track ${trackIndex} on the board`);
  return {
    x: area.x + dx,
    y: area.y + ((minutes - startHour * 60) * pixelsPerHour) / 60,
  };
}

// ---------------------------------------------------------------------------------------------
// The pointer and the wheel.

const MOUSE = {
  type: 'pointer',
  id: 'mouse',
  parameters: { pointerType: 'mouse' },
};

export const moveTo = (x, y, duration = 0) => ({
  type: 'pointerMove',
  x: Math.round(x),
  y: Math.round(y),
  origin: 'viewport',
  duration,
});
export const press = (button = 0) => ({ type: 'pointerDown', button });
export const release = (button = 0) => ({ type: 'pointerUp', button });

/** Runs pointer actions; a button held at the end stays held for the next call. */
export function pointer(app, ...actions) {
  return app.session.performActions([{ ...MOUSE, actions }]);
}

/** Moves from the current point to (x, y) in `steps` pointer moves, so the page sees each. */
export function glide(from, to, steps = 8) {
  const moves = [];
  for (let step = 1; step <= steps; step++) {
    moves.push(
      moveTo(
        from.x + ((to.x - from.x) * step) / steps,
        from.y + ((to.y - from.y) * step) / steps,
        20,
      ),
    );
  }
  return moves;
}

export const clickAt = (app, x, y) => pointer(app, moveTo(x, y), press(), release());

export const doubleClickAt = (app, x, y) =>
  pointer(app, moveTo(x, y), press(), release(), press(), release());

/**
 * The box of an element once it is shown inside the viewport and has stopped moving: no
 * animation runs on it or around it (panels slide in, dialogs scale in) and two readings agree.
 */
async function settledBox(app, selector, index = 0) {
  let last = null;
  return until(async () => {
    const current = await app.runInPage(
      `const element = document.querySelectorAll(arguments[0])[arguments[1]];
       if (!element) return null;
       // A box read during a slide or a scale can repeat itself while frames are late. An
       // animation that never ends is a pulse that draws attention, not a way in.
       const moving = document
         .getAnimations()
         .some(
           (a) =>
             a.playState === 'running' &&
             a.effect?.getTiming?.().iterations !== Infinity &&
             a.effect?.target?.contains?.(element),
         );
       if (moving) return null;
       const { x, y, width, height } = element.getBoundingClientRect();
       const inside = width > 0 && x >= 0 && y >= 0 && x + width <= innerWidth && y + height <= innerHeight;
       return inside ? { x, y, width, height, cx: x + width / 2, cy: y + height / 2 } : null;`,
      [selector, index],
    );
    const settled = current && last && JSON.stringify(current) === JSON.stringify(last);
    last = current;
    return settled ? current : null;
  }, `${selector} to be shown`);
}

/** Clicks the middle of the `index`-th element matching `selector`. */
export async function clickOn(app, selector, index = 0) {
  const target = await settledBox(app, selector, index);
  await clickAt(app, target.cx, target.cy);
}

/** Moves the pointer over the middle of an element, for hover menus. */
export async function hover(app, selector, index = 0) {
  const target = await until(() => box(app, selector, index), `${selector} to be shown`);
  await pointer(app, moveTo(target.cx, target.cy, 50));
}

/** Clicks the first element matching `selector` whose text is `label`. */
export async function clickText(app, selector, label) {
  const index = await until(
    () =>
      app.runInPage(
        `const i = [...document.querySelectorAll(arguments[0])].findIndex((e) => e.textContent.trim() === arguments[1]);
         return i < 0 ? null : i + 1;`,
        [selector, label],
      ),
    `"${label}" to be shown`,
  );
  await clickOn(app, selector, index - 1);
}

/**
 * Turns the mouse wheel one notch over the viewport point (x, y): "up", "down", "left" or
 * "right", with Ctrl held when `ctrl` is set. WebDriver's wheel input carries no modifier keys,
 * so the turn goes through the X server (xdotool), as from a real mouse: buttons 4 to 7.
 */
export async function wheelAt(x, y, direction, { ctrl = false } = {}) {
  const id = await focusWindow('Dayloom');
  const geometry = await xdotool('getwindowgeometry', '--shell', id);
  const left = Number(/X=(-?\d+)/.exec(geometry)[1]);
  const top = Number(/Y=(-?\d+)/.exec(geometry)[1]);
  const button = { up: '4', down: '5', left: '6', right: '7' }[direction];
  // One xdotool run, so the pointer is in place before the turn and Ctrl is let go after it.
  const turn = ctrl ? ['keydown', 'ctrl', 'click', button, 'keyup', 'ctrl'] : ['click', button];
  await xdotool('mousemove', String(Math.round(left + x)), String(Math.round(top + y)), ...turn);
}

// ---------------------------------------------------------------------------------------------
// The keyboard inside the page.

export const KEY = {
  control: '\uE009',
  shift: '\uE008',
  tab: '\uE004',
  enter: '\uE007',
  escape: '\uE00C',
  backspace: '\uE003',
  arrowDown: '\uE015',
};

/** Presses the keys together and lets go of them in reverse order: `chord(app, KEY.control, 's')`. */
export function chord(app, ...values) {
  const actions = [
    ...values.map((value) => ({ type: 'keyDown', value })),
    ...values.toReversed().map((value) => ({ type: 'keyUp', value })),
  ];
  return app.session.performActions([{ type: 'key', id: 'keyboard', actions }]);
}

/** Types the text into whatever holds the focus, key by key. */
export function typeText(app, value) {
  const actions = [...value].flatMap((character) => [
    { type: 'keyDown', value: character },
    { type: 'keyUp', value: character },
  ]);
  return app.session.performActions([{ type: 'key', id: 'keyboard', actions }]);
}

/** Waits for the focus to be in an element matching `selector`. */
export const focusIn = (app, selector) =>
  until(
    () =>
      app.runInPage('return document.activeElement?.matches(arguments[0]) ?? false', [selector]),
    `the focus in ${selector}`,
  );

/** Replaces the text of the focused field: selects it all, then types. */
export async function replaceText(app, value) {
  await chord(app, KEY.control, 'a');
  await typeText(app, value);
}

// ---------------------------------------------------------------------------------------------
// The native file dialogs.

async function xdotool(...args) {
  return (await run('xdotool', args)).stdout.trim();
}

export async function windowShown(title) {
  try {
    return (await xdotool('search', '--onlyvisible', '--name', `^${title}$`)) !== '';
  } catch {
    return false; // xdotool exits with 1 while no window matches
  }
}

/** Waits for a visible window with exactly this title and gives it the focus. */
export async function focusWindow(title, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const [id] = (await xdotool('search', '--onlyvisible', '--name', `^${title}$`)).split('\n');
      if (id) {
        await xdotool('windowactivate', '--sync', id);
        return id;
      }
    } catch {
      // not shown yet
    }
    if (Date.now() > deadline) throw new Error(`no window "${title}" appeared`);
    await delay(100);
  }
}

export const pressKeys = (...keys) => xdotool('key', '--clearmodifiers', ...keys);

/**
 * Types a path into the file dialog titled `title` and confirms it, again while the dialog is
 * still open (keys sent while GTK is still setting the dialog up can be lost, and keys typed
 * before the location field has opened start a search).
 */
export async function answerDialog(title, path, { openLocation = false } = {}) {
  for (let attempt = 1; ; attempt++) {
    await focusWindow(title);
    await delay(700);
    if (openLocation) {
      await pressKeys('ctrl+l');
      await delay(500);
    }
    await pressKeys('ctrl+a');
    await xdotool('type', '--delay', '5', path);
    await pressKeys('Return');
    try {
      await until(async () => !(await windowShown(title)), `"${title}" to close`, 4000);
      return;
    } catch (error) {
      if (attempt === 3)
        throw new Error(`the dialog "${title}" did not take ${path}`, {
          cause: error,
        });
    }
  }
}

/** Cancels the file dialog titled `title` with Escape. */
export async function cancelDialog(title) {
  for (let attempt = 1; ; attempt++) {
    await focusWindow(title);
    await delay(500);
    await pressKeys('Escape');
    try {
      await until(async () => !(await windowShown(title)), `"${title}" to close`, 4000);
      return;
    } catch (error) {
      if (attempt === 3) throw new Error(`the dialog "${title}" stayed open`, { cause: error });
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The page's journeys that several test files share.

/** Ends the program and removes the data folder `startPlanner` made or was given. */
export async function stopPlanner(app) {
  await app.stop();
  await rm(app.plannerHome, { recursive: true, force: true });
}

/**
 * Starts the program on the timetable page in `dataHome` (a fresh data folder when none is
 * given), runs `body` with it, then ends the program and removes the folder, whatever the body
 * threw.
 */
export async function withPlanner(body, { dataHome } = {}) {
  const app = await startPlanner({ dataHome });
  try {
    return await body(app);
  } finally {
    await stopPlanner(app);
  }
}

/**
 * Writes `document` as `name` into a fresh data folder whose settings list it as the one recent
 * document, starts the program there and opens the document from "Open Recent".
 */
export async function startWithDocument(name, document) {
  const dataHome = await plannerDataHome();
  const path = join(dataHome, name);
  await writeFile(path, JSON.stringify(document, null, 2));
  await listRecent(dataHome, [path]);
  const app = await startPlanner({ dataHome });
  await openRecent(app, name);
  await waitForTitle(app, `${name} - DAYLOOM`);
  return { app, path };
}

export const windowTitle = (app) => text(app, '.titlebar-title');

export const waitForTitle = (app, expected) =>
  until(async () => (await windowTitle(app)) === expected, `the title "${expected}"`);

/**
 * Resolves once the page has drawn two more frames: whatever an input event that has already
 * been delivered set off (a click after a release, the effects it runs) has happened by then.
 */
export const framesDrawn = (app) =>
  app.runInPage(
    'await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));',
  );

const MENUS = { File: 0, Save: 1 };

/** Opens the toolbar's File or Save menu. */
export const openMenu = (app, name) => clickOn(app, '.dropdown > .btn', MENUS[name]);

/** Chooses an entry of the File or Save menu by its label. */
export async function menu(app, name, entry) {
  await openMenu(app, name);
  await clickText(app, '.dropdown-menu .dropdown-item > span:first-child', entry);
}

/**
 * Opens a recent document from File, "Open Recent". Right after start the page is drawn again
 * once its settings arrive, which closes a menu opened before; so the menu is opened again
 * until the entry can be clicked. A click is made only on an entry seen in place, so a document
 * is never opened twice.
 */
export async function openRecent(app, name) {
  await until(
    async () => {
      if (!(await exists(app, '.has-submenu'))) await openMenu(app, 'File');
      await hover(app, '.has-submenu');
      await clickText(app, '.submenu .dropdown-item', name);
      return true;
    },
    `the recent entry "${name}"`,
    120_000,
  );
}

/** The title of the question the confirmation dialog shows, or null. */
export const question = (app) => text(app, '#confirm-title');

export const answer = (app, label) => clickText(app, '.confirm-actions button', label);

/** Waits for the question titled `title` to be shown. */
export const questionShown = (app, title) =>
  until(async () => (await question(app)) === title, `the question "${title}"`);

/** Waits for the question to go. */
export const questionGone = (app) =>
  until(async () => !(await exists(app, '.confirm-dialog')), 'the question to go');

/** The failure message the window shows, once it shows one: its title, message and buttons. */
export const failureShown = (app) =>
  until(
    () =>
      app.runInPage(`
        const alert = document.querySelector('[role="alertdialog"][aria-labelledby="failure-title"]');
        if (!alert) return null;
        return {
          title: document.getElementById('failure-title').textContent.trim(),
          message: document.getElementById('failure-message').textContent.trim(),
          buttons: [...alert.querySelectorAll('.dialog-footer button')].map((b) => b.textContent.trim()),
        };`),
    'the failure message',
  );

/** Waits until no failure message is shown. */
export const failureGone = (app) =>
  app.waitFor('!document.querySelector(\'[aria-labelledby="failure-title"]\')');

/** Dismisses the failure message with its "OK" and waits until it is gone. */
export async function dismissFailure(app) {
  await clickText(app, '[aria-labelledby="failure-title"] .dialog-footer button', 'OK');
  await failureGone(app);
}

/** Adds a track through the toolbar's dialog. */
export async function addTrack(app, name) {
  await clickOn(app, '.add-track-btn');
  await focusIn(app, '.dialog-input');
  await typeText(app, name);
  await chord(app, KEY.enter);
  await app.waitFor('!document.querySelector(".dialog-overlay")');
}

/** Types a title into the open block editor and saves it with Enter. */
export async function saveEditorWithTitle(app, title) {
  await focusIn(app, '.side-panel input');
  await replaceText(app, title);
  await chord(app, KEY.enter);
  await until(async () => (await blockTitled(app, title)) && !(await editorOpen(app)), title);
}

/**
 * Makes a block titled `title` in track `trackIndex` starting at `minutes`: a click two minutes
 * past that minute, inside the step that starts there, then the title saved in the editor.
 */
export async function addBlock(app, trackIndex, minutes, title) {
  const point = await trackPoint(app, trackIndex, minutes + 2);
  await clickAt(app, point.x, point.y);
  await saveEditorWithTitle(app, title);
}

/** The box of the resize handle at the `edge` ("top" or "bottom") of the block titled `title`. */
export const handleBox = (app, title, edge) =>
  app.runInPage(
    `const block = [...document.querySelectorAll('.time-block')].find((b) => b.querySelector('.block-title')?.textContent.trim() === arguments[0]);
     const handle = block?.querySelector('.resize-handle.' + arguments[1]);
     if (!handle) return null;
     const { x, y, width, height } = handle.getBoundingClientRect();
     return { x, y, width, height, cx: x + width / 2, cy: y + height / 2 };`,
    [title, edge],
  );

/** Saves through "Save As" (Ctrl+Shift+S) and the save dialog and answers the document written. */
export async function saveAs(app, path) {
  await chord(app, KEY.control, KEY.shift, 's');
  await answerDialog('Save Timetable', path);
  return JSON.parse(await until(() => readFile(path, 'utf8'), 'the saved document'));
}

/** Asks the window manager to close the program's window, as a user's Alt+F4 does. */
export async function altF4() {
  await focusWindow('Dayloom');
  await pressKeys('alt+F4');
}

/** A data folder holding `plan.json` (one track "Stage A"), listed as a recent document. */
export async function planHome() {
  const dataHome = await plannerDataHome();
  const planPath = join(dataHome, 'plan.json');
  const plan = {
    version: 1,
    config: {
      startHour: 12,
      endHour: 24,
      timeResolution: 15,
      pixelsPerHour: 80,
    },
    tracks: [{ id: '9b2f8f0e-3c1f-4e0a-9a51-5d0c7d1e2a01', name: 'Stage A', order: 0 }],
    blocks: [],
    days: ['Day 1'],
    currentDay: 'Day 1',
  };
  await writeFile(planPath, JSON.stringify(plan, null, 2));
  await listRecent(dataHome, [planPath]);
  return { dataHome, planPath };
}
