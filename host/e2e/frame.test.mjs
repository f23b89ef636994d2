// The drawn window frame in the real program: the first-run tutorial, the title bar, a maximized
// state restored at start and the document shortcuts. Closing is in closing.test.mjs.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { promisify } from 'node:util';
import { startProgram } from './harness.mjs';
import {
  KEY,
  addTrack,
  chord,
  clickOn,
  plannerDataHome,
  settingsFileOf,
  until,
  withPlanner,
} from './planner.mjs';

const run = promisify(execFile);
const main = { label: 'main' };

const text = (app, selector) =>
  app.runInPage(`return document.querySelector(${JSON.stringify(selector)})?.textContent ?? null`);

const click = async (app, selector) => app.session.click(await app.session.findElement(selector));

/** Whether the pointer, at the middle of the element, would hit something inside the cover. */
const coveredBy = (app, selector, cover) =>
  app.runInPage(`
    const box = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    return hit?.closest(${JSON.stringify(cover)}) != null;`);

test('the first start shows the tutorial over the title bar; finishing it is stored', async () => {
  const app = await startProgram();
  try {
    await app.waitFor('document.querySelector(".tutorial-overlay")');
    assert.equal(await coveredBy(app, '.titlebar-btn.close', '.tutorial-overlay'), true);
    for (let step = 1; step <= 7; step++) {
      assert.equal(await text(app, '.step-indicator'), `${step} / 7`);
      if (step < 7) await click(app, '.tutorial-title');
    }
    await click(app, '.tutorial-overlay');
    await app.waitFor('!document.querySelector(".tutorial-overlay")');
    const stored = await until(
      () => readFile(settingsFileOf(app.dataHome), 'utf8'),
      'the settings',
    );
    assert.equal(
      stored,
      '{\n  "windowState": null,\n  "recentProjects": [],\n  "hasOpenedBefore": true\n}',
    );
  } finally {
    await app.stop();
  }
});

test('"Skip Tutorial" ends the tutorial from a middle step', async () => {
  const app = await startProgram();
  try {
    await app.waitFor('document.querySelector(".tutorial-overlay")');
    await click(app, '.tutorial-overlay');
    await click(app, '.tutorial-overlay');
    assert.equal(await text(app, '.step-indicator'), '3 / 7');
    // Each step's content rises into place; a click aimed at the button while it still moves can
    // land on the overlay, which goes on to the next step instead.
    await clickOn(app, '.skip-btn');
    await app.waitFor('!document.querySelector(".tutorial-overlay")');
    const stored = await until(
      () => readFile(settingsFileOf(app.dataHome), 'utf8'),
      'the settings',
    );
    assert.equal(JSON.parse(stored).hasOpenedBefore, true);
  } finally {
    await app.stop();
  }
});

test('the title names an untitled document, drawn in capitals', async () => {
  const app = await startProgram();
  try {
    await app.waitFor('document.querySelector(".titlebar-title")');
    assert.equal(await text(app, '.titlebar-title'), 'Untitled - DAYLOOM');
    assert.equal(
      await app.runInPage(
        'return getComputedStyle(document.querySelector(".titlebar-title")).textTransform',
      ),
      'uppercase',
    );
    assert.equal(await app.session.title(), 'Dayloom');
  } finally {
    await app.stop();
  }
});

test('a saved maximized state maximizes the window at start', async () => {
  const dataHome = await plannerDataHome({
    windowState: { x: 400, y: 300, width: 900, height: 850, maximized: true },
  });
  await withPlanner(
    async (app) => {
      await until(
        async () => (await app.invoke('host:windowService.queryMaximized', main)).value === true,
        'the maximized window',
      );
      await app.waitFor(
        'document.querySelector(".titlebar-btn.maximize")?.ariaLabel === "Restore"',
      );
    },
    { dataHome },
  );
});

async function visibleWindow(title) {
  return until(async () => {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]);
    return stdout.trim().split('\n')[0];
  }, `the window "${title}"`);
}

async function key(...keys) {
  await run('xdotool', ['key', '--clearmodifiers', ...keys]);
}

/** Gives the window the focus and a moment to settle before keys reach it. */
async function focus(id) {
  await run('xdotool', ['windowactivate', '--sync', id]);
  await delay(200);
}

/** Gives the program's window the keyboard focus and waits until its page has it. */
async function focusPage(app) {
  await run('xdotool', ['windowactivate', '--sync', await visibleWindow('Dayloom')]);
  await app.waitFor('document.hasFocus()');
}

test('the keyboard cannot leave the tutorial for the window controls beneath it', async () => {
  const app = await startProgram();
  try {
    await app.waitFor('document.activeElement?.matches(".tutorial-overlay .skip-btn")');
    await focusPage(app);
    // Before, three Tabs reached Close under the cover, and Enter quit the program.
    for (let press = 0; press < 3; press++) {
      await key('Tab');
      await app.waitFor('document.activeElement?.matches(".skip-btn")');
    }
    assert.equal(await app.runInPage('return document.querySelector(".titlebar").inert'), true);
    await key('Return');
    await app.waitFor('!document.querySelector(".tutorial-overlay")');
    const stored = await until(
      () => readFile(settingsFileOf(app.dataHome), 'utf8'),
      'the settings',
    );
    assert.equal(JSON.parse(stored).hasOpenedBefore, true);
    assert.equal(await text(app, '.titlebar-title'), 'Untitled - DAYLOOM');
  } finally {
    await app.stop();
  }
});

test('Ctrl+S, Ctrl+Shift+S, Ctrl+O and Ctrl+N start their operations', async () => {
  await withPlanner(async (app) => {
    await app.waitFor('document.querySelector(".titlebar-title")');
    const focusProgram = async () => focus(await visibleWindow('Dayloom'));

    for (const [keys, dialog] of [
      ['ctrl+s', 'Save Timetable'],
      ['ctrl+shift+s', 'Save Timetable'],
      ['ctrl+o', 'Open Timetable'],
    ]) {
      await focusProgram();
      await key(keys);
      await focus(await visibleWindow(dialog));
      await key('Escape');
      await until(async () => {
        try {
          await run('xdotool', ['search', '--onlyvisible', '--name', `^${dialog}$`]);
          return false;
        } catch {
          return true;
        }
      }, `the "${dialog}" dialog to close`);
    }

    // Save under a name so that Ctrl+N has something visible to replace.
    const path = join(app.plannerHome, 'plan.json');
    await focusProgram();
    await key('ctrl+s');
    await focus(await visibleWindow('Save Timetable'));
    await key('ctrl+a');
    await run('xdotool', ['type', '--delay', '5', path]);
    await key('Return');
    await app.waitFor(
      'document.querySelector(".titlebar-title").textContent === "plan.json - DAYLOOM"',
    );
    await focusProgram();
    await key('ctrl+n');
    await app.waitFor(
      'document.querySelector(".titlebar-title").textContent === "Untitled - DAYLOOM"',
    );
  });
});

test('a path that no route matches shows the error page inside the frame', async () => {
  await withPlanner(async (app) => {
    // Nested paths too: the start page that answers them must still find its scripts.
    for (const path of ['/no-such-page', '/a/b', '/settings/x']) {
      await app.session.navigate(`dayloom://localhost${path}`);
      await app.waitFor('document.querySelector(".app h1")?.textContent === "404"');
      assert.equal(await text(app, '.app p'), 'Not Found', path);
      assert.equal(await text(app, '.titlebar-title'), 'Untitled - DAYLOOM', path);
    }
  });
});

test('a question over a page dialog: the box is the alert dialog, its backdrop none, and each dialog names its own title', async () => {
  await withPlanner(async (app) => {
    await addTrack(app, 'Stage B');
    await clickOn(app, '.settings-btn', 1);
    await clickOn(app, '.delete-track-btn');
    await app.waitFor('document.querySelector(".dialog-title")?.textContent === "Delete Track"');
    // The page dialog takes no focus, so the shortcut reaches the window and asks.
    await chord(app, KEY.control, 'n');
    await app.waitFor('document.querySelector(".confirm-dialog")');

    const dialogs = await app.runInPage(`
      const described = (element) => {
        const title = element.getAttribute('aria-labelledby');
        return {
          classes: [...element.classList].filter((name) => !name.startsWith('svelte-')),
          role: element.getAttribute('role'),
          modal: element.getAttribute('aria-modal'),
          title,
          named: document.querySelectorAll('[id="' + title + '"]').length,
          titleText: title && document.getElementById(title)?.textContent,
        };
      };
      const ids = [...document.querySelectorAll('[id]')].map((element) => element.id);
      return {
        duplicateIds: ids.filter((id, i) => ids.indexOf(id) !== i),
        dialogs: [...document.querySelectorAll('[role="dialog"], [role="alertdialog"]')].map(described),
        backdrop: described(document.querySelector('.confirm-backdrop')),
        box: document.querySelector('.confirm-backdrop > .confirm-dialog') !== null,
        parts: [...document.querySelector('.confirm-dialog').children].map((part) => part.classList[0]),
      };`);
    assert.deepEqual(dialogs.duplicateIds, []);
    assert.deepEqual(dialogs.dialogs, [
      {
        classes: ['dialog-overlay'],
        role: 'dialog',
        modal: 'true',
        title: 'dialog-title',
        named: 1,
        titleText: 'Delete Track',
      },
      {
        classes: ['confirm-dialog'],
        role: 'alertdialog',
        modal: 'true',
        title: 'confirm-title',
        named: 1,
        titleText: 'Unsaved Changes',
      },
    ]);
    assert.deepEqual(dialogs.backdrop, {
      classes: ['confirm-backdrop'],
      role: 'presentation',
      modal: null,
      title: null,
      named: 0,
      titleText: null,
    });
    assert.equal(dialogs.box, true);
    assert.deepEqual(dialogs.parts, ['confirm-header', 'confirm-content', 'confirm-actions']);

    // The question answers first; the page dialog under it stays.
    await chord(app, KEY.escape);
    await app.waitFor('!document.querySelector(".confirm-dialog")');
    assert.equal(await text(app, '.dialog-title'), 'Delete Track');
  });
});

test('the bar acts as a desktop title bar: a drag moves, a double-click maximizes, a secondary click opens the window menu', async () => {
  await withPlanner(async (app) => {
    const maximized = async (wanted) =>
      until(
        async () => (await app.invoke('host:windowService.queryMaximized', main)).value === wanted,
        `the window ${wanted ? 'maximized' : 'restored'}`,
      );
    /** A point of the bar's free area, on the screen; each double-click below takes its own. */
    const freeArea = async (left = 400) => {
      const { x, y } = (await app.invoke('host:windowService.queryOuterPosition', main)).value;
      return [String(x + left), String(y + 18)];
    };
    await app.waitFor('document.querySelector(".titlebar-title")');
    const start = (await app.invoke('host:windowService.queryOuterPosition', main)).value;
    const [fromX, fromY] = (await freeArea()).map(Number);
    await run('xdotool', ['mousemove', '--sync', String(fromX), String(fromY)]);
    await run('xdotool', ['mousedown', '1']);
    try {
      for (let step = 1; step <= 5; step++) {
        const to = [String(fromX + step * 20), String(fromY + step * 10)];
        await run('xdotool', ['mousemove', '--sync', ...to]);
      }
      await until(async () => {
        const { x, y } = (await app.invoke('host:windowService.queryOuterPosition', main)).value;
        return x > start.x + 60 && y > start.y + 30;
      }, 'the window to follow the pointer');
    } finally {
      await run('xdotool', ['mouseup', '1']);
    }

    for (const [wanted, left] of [
      [true, 400],
      [false, 600],
    ]) {
      await run('xdotool', ['mousemove', '--sync', ...(await freeArea(left))]);
      await run('xdotool', ['click', '--repeat', '2', '--delay', '80', '1']);
      await maximized(wanted);
    }

    // openbox offers no window menu of its own, so the host shows its fallback menu:
    // Restore (unavailable here), Minimize, Maximize, then Close.
    const pid = readFileSync(app.pidFile, 'utf8').trim();
    const shownWindows = async () =>
      (await run('xdotool', ['search', '--onlyvisible', '--pid', pid])).stdout.trim().split('\n')
        .length;
    const before = await shownWindows();
    await run('xdotool', ['mousemove', '--sync', ...(await freeArea())]);
    await run('xdotool', ['click', '3']);
    await until(async () => (await shownWindows()) > before, 'the window menu');
    await key('Down', 'Down', 'Return');
    await maximized(true);
  });
});

test('keyboard focus shows a yellow outline on each control; pointer focus shows none', async () => {
  await withPlanner(async (app) => {
    const focusMark = () =>
      app.runInPage(`
      const focused = document.activeElement;
      const style = getComputedStyle(focused);
      return {
        control: focused.matches('.titlebar-btn') ? 'title bar' : focused.matches('.btn') ? 'kit' : 'other',
        primary: focused.matches('.btn-primary, .btn-terminal'),
        style: style.outlineStyle,
        width: parseFloat(style.outlineWidth),
        offset: parseFloat(style.outlineOffset),
        color: style.outlineColor,
      };`);
    // A solid outline in the accent (black on a yellow fill); the title bar's lies inside its
    // buttons, so the window's edge never cuts it.
    const marked = (mark) =>
      mark.style === 'solid' &&
      mark.width >= 1 &&
      mark.color === (mark.primary ? 'rgb(0, 0, 0)' : 'rgb(255, 204, 0)') &&
      (mark.control !== 'title bar' || (mark.width === 2 && mark.offset === -2));
    const seen = new Set();
    for (let press = 0; press < 40 && seen.size < 2; press++) {
      await chord(app, KEY.tab);
      let mark = await focusMark();
      if (mark.control === 'other') continue;
      seen.add(mark.control);
      // The controls ease every property, the outline too: wait for it to arrive.
      const deadline = Date.now() + 5000;
      while (!marked(mark) && Date.now() < deadline) mark = await focusMark();
      assert.ok(marked(mark), JSON.stringify(mark));
    }
    assert.deepEqual([...seen].sort(), ['kit', 'title bar']);

    await clickOn(app, '.titlebar-btn.maximize');
    await app.waitFor('document.querySelector(".titlebar-btn.maximize").ariaLabel === "Restore"');
    assert.equal(
      await app.runInPage(
        'return getComputedStyle(document.querySelector(".titlebar-btn.maximize")).outlineStyle',
      ),
      'none',
    );
  });
});

test('the noise grain holds still at rest, moves while the pointer does and glides between its points', async () => {
  await withPlanner(async (app) => {
    const playState = 'document.querySelector(".noise").getAnimations()[0]?.playState';
    await app.waitFor('document.querySelector(".titlebar-title")');
    assert.equal(await app.runInPage(`return ${playState}`), 'paused');
    const { x, y } = (await app.invoke('host:windowService.queryOuterPosition', main)).value;
    for (const step of [0, 1, 2]) {
      await run('xdotool', ['mousemove', '--sync', String(x + 300 + step * 40), String(y + 300)]);
    }
    await app.waitFor(`${playState} === "running"`);
    await app.waitFor(`${playState} === "paused"`);
    // Between two of its points the grain glides on the "ease" curve: 10 ms into the cycle,
    // halfway to its first point (-1 %, -1 % of its size), it has gone that curve's value at
    // one half of the way.
    const offset = await app.runInPage(`
      const layer = document.querySelector('.noise');
      layer.getAnimations()[0].currentTime = 10;
      const { m41, m42 } = new DOMMatrix(getComputedStyle(layer).transform);
      return [m41 / layer.offsetWidth, m42 / layer.offsetHeight];`);
    const easeAtHalf = 0.8024033877399112; // cubic-bezier(0.25, 0.1, 0.25, 1) at 0.5
    for (const share of offset) assert.ok(Math.abs(share + 0.01 * easeAtHalf) < 1e-4, `${offset}`);
  });
});
