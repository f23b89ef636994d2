import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { rm } from 'node:fs/promises';
import { promisify } from 'node:util';
import { startProgram } from './harness.mjs';
import { plannerDataHome } from './planner.mjs';

const xdotool = (...args) => promisify(execFile)('xdotool', args);

const main = { label: 'main' };

async function until(check, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    last = await check();
    if (last.done) return last;
    await new Promise((done) => setTimeout(done, 50));
  }
  return last;
}

test('the window opens at 1280 by 800 and cannot get smaller than 800 by 800', async () => {
  const app = await startProgram();
  try {
    const size = await app.invoke('host:windowService.queryOuterSize', main);
    assert.deepEqual(size, { ok: true, value: { width: 1280, height: 800 } });
    await app.invoke('host:windowService.resizeWindowTo', {
      ...main,
      value: { Physical: { width: 300, height: 300 } },
    });
    const clamped = await until(async () => {
      const { value } = await app.invoke('host:windowService.queryOuterSize', main);
      return { done: value.width === 800 && value.height === 800, value };
    });
    assert.deepEqual(clamped.value, { width: 800, height: 800 });
  } finally {
    await app.stop();
  }
});

test('the window operations move, size, maximize and minimize the window', async () => {
  const app = await startProgram();
  try {
    const resized = await app.runInPage(`
      return new Promise((resolve) => {
        const handler = window.hostBridge.registerCallback((event) => resolve(event));
        window.hostBridge.invokeHost('host:eventService.subscribeWindowResized',
          { event: 'windowResized', target: { kind: 'Window', label: 'main' }, handler })
          .then(() => window.hostBridge.invokeHost('host:windowService.resizeWindowTo',
            { label: 'main', value: { Physical: { width: 1000, height: 900 } } }));
      });`);
    assert.equal(resized.event, 'windowResized');
    assert.deepEqual(resized.payload, { width: 1000, height: 900 });
    assert.equal(typeof resized.id, 'number');

    await app.invoke('host:windowService.moveWindowTo', {
      ...main,
      value: { Physical: { x: 120, y: 80 } },
    });
    const moved = await until(async () => {
      const { value } = await app.invoke('host:windowService.queryOuterPosition', main);
      return { done: value.x === 120 && value.y === 80, value };
    });
    assert.deepEqual(moved.value, { x: 120, y: 80 });

    await app.invoke('host:windowService.maximizeWindow', main);
    const maximized = await until(async () => {
      const { value } = await app.invoke('host:windowService.queryMaximized', main);
      return { done: value === true, value };
    });
    assert.equal(maximized.value, true);
    await app.invoke('host:windowService.toggleWindowMaximized', main);
    const restored = await until(async () => {
      const { value } = await app.invoke('host:windowService.queryMaximized', main);
      return { done: value === false, value };
    });
    assert.equal(restored.value, false);

    assert.deepEqual(await app.invoke('host:windowService.minimizeWindow', main), {
      ok: true,
      value: null,
    });
    const hidden = await until(async () => {
      const state = await app.runInPage('return document.visibilityState');
      return { done: state === 'hidden', value: state };
    });
    assert.equal(hidden.value, 'hidden');
  } finally {
    await app.stop();
  }
});

test('closeWindow ends the program with status 0', async () => {
  const app = await startProgram();
  try {
    app.invoke('host:windowService.closeWindow', main).catch(() => {});
    assert.equal(await app.exitStatus(), 0);
  } finally {
    await app.stop();
  }
});

test('a press on the window edge starts a native resize', async () => {
  const app = await startProgram();
  try {
    await app.invoke('host:windowService.moveWindowTo', {
      ...main,
      value: { Physical: { x: 100, y: 100 } },
    });
    await until(async () => {
      const { value } = await app.invoke('host:windowService.queryOuterPosition', main);
      return { done: value.x === 100 && value.y === 100 };
    });
    // The bottom-right corner band: 1280 by 800 at (100, 100).
    await xdotool('mousemove', '--sync', '1377', '897');
    await xdotool('mousedown', '1');
    await xdotool('mousemove', '--sync', '1477', '997');
    await new Promise((done) => setTimeout(done, 200));
    await xdotool('mouseup', '1');
    const grown = await until(async () => {
      const { value } = await app.invoke('host:windowService.queryOuterSize', main);
      return { done: value.width > 1300 && value.height > 850, value };
    });
    assert.ok(grown.value.width > 1300 && grown.value.height > 850, JSON.stringify(grown.value));
  } finally {
    await app.stop();
  }
});

test('no notification reaches a listener after it is unsubscribed', async () => {
  const app = await startProgram();
  try {
    const counts = await app.runInPage(`
      const bridge = window.hostBridge;
      let seen = 0;
      const handler = bridge.registerCallback(() => seen++);
      const eventId = await bridge.invokeHost('host:eventService.subscribeWindowResized',
        { event: 'windowResized', target: { kind: 'Window', label: 'main' }, handler });
      const resize = (width) => bridge.invokeHost('host:windowService.resizeWindowTo',
        { label: 'main', value: { Physical: { width, height: 850 } } });
      const settle = () => new Promise((done) => setTimeout(done, 700));
      await resize(1100);
      await settle();
      const before = seen;
      bridge.unregisterListener('windowResized', eventId);
      await bridge.invokeHost('host:eventService.unsubscribeWindowResized', { event: 'windowResized', eventId });
      await resize(1200);
      await settle();
      return { before, after: seen - before };`);
    assert.ok(counts.before >= 1, JSON.stringify(counts));
    assert.equal(counts.after, 0);
  } finally {
    await app.stop();
  }
});

/** The program for a returning user (no tutorial over the title bar), with its window at (x, y). */
async function startPlaced(x, y) {
  const dataHome = await plannerDataHome();
  const app = await startProgram({ env: { XDG_DATA_HOME: dataHome } });
  app.keptHome = dataHome;
  await app.waitFor('document.querySelector(".titlebar-btn.close")');
  await app.invoke('host:windowService.moveWindowTo', { ...main, value: { Physical: { x, y } } });
  await until(async () => {
    const { value } = await app.invoke('host:windowService.queryOuterPosition', main);
    return { done: value.x === x && value.y === y };
  });
  return app;
}

async function finish(app) {
  await app.stop();
  await rm(app.keptHome, { recursive: true, force: true });
}

const geometry = async (app) => ({
  ...(await app.invoke('host:windowService.queryOuterPosition', main)).value,
  ...(await app.invoke('host:windowService.queryOuterSize', main)).value,
});

/** Presses at `from`, moves to `to` and lets go once the window has followed. */
async function drag(app, from, to, followed) {
  await xdotool('mousemove', '--sync', String(from[0]), String(from[1]));
  await xdotool('mousedown', '1');
  try {
    for (let step = 1; step <= 4; step++) {
      const x = from[0] + ((to[0] - from[0]) * step) / 4;
      const y = from[1] + ((to[1] - from[1]) * step) / 4;
      await xdotool('mousemove', '--sync', String(Math.round(x)), String(Math.round(y)));
    }
    return await until(async () => {
      const value = await geometry(app);
      return { done: followed(value), value };
    });
  } finally {
    await xdotool('mouseup', '1');
  }
}

test('the top corners resize diagonally and the rest of the top edge from the top', async () => {
  for (const [name, from, to, expected] of [
    ['top-left corner', [100, 100], [60, 40], { x: 60, y: 40, width: 1320, height: 860 }],
    ['top-right corner', [1379, 100], [1419, 40], { x: 100, y: 40, width: 1320, height: 860 }],
    ['top edge near its end', [120, 101], [120, 41], { x: 100, y: 40, width: 1280, height: 860 }],
    ['top edge', [740, 100], [740, 40], { x: 100, y: 40, width: 1280, height: 860 }],
  ]) {
    const app = await startPlaced(100, 100);
    try {
      const near = (value) =>
        Object.entries(expected).every(([key, want]) => Math.abs(value[key] - want) <= 2);
      const result = await drag(app, from, to, near);
      assert.ok(result.done, `${name}: ${JSON.stringify(result.value)}`);
    } finally {
      await finish(app);
    }
  }
});

test('a maximized window has no resize bands: the whole close button, to the corner, closes', async () => {
  const [screenWidth] = (await xdotool('getdisplaygeometry')).stdout.trim().split(' ').map(Number);
  // The top row of Close, and the corner pixel in the bar's end space after it.
  for (const x of [screenWidth - 4 - 23, screenWidth - 1]) {
    const app = await startPlaced(100, 100);
    try {
      await app.invoke('host:windowService.maximizeWindow', main);
      await until(async () => {
        const { value } = await app.invoke('host:windowService.queryMaximized', main);
        return { done: value === true };
      });
      await app.waitFor(`window.innerWidth === ${screenWidth}`);
      await xdotool('mousemove', '--sync', String(x), '0');
      await xdotool('click', '1');
      assert.equal(await app.exitStatus(), 0, `a press at (${x}, 0)`);
    } finally {
      await finish(app);
    }
  }
});
