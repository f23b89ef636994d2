// Unsaved work outlives the end of the page's process and of the whole program: the page keeps
// a copy of it in the data folder, and the page that starts next (loaded again by the host, or
// in the next start of the program) opens it as unsaved work under its file path. A copy is
// tied to its window: two programs that run at once never take each other's, and a copy that
// cannot be read is set aside with its reason, never removed.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import {
  KEY,
  addTrack,
  altF4,
  answer,
  chord,
  openRecent,
  planHome,
  plannerDataHome,
  question,
  startPlanner,
  until,
  waitForTitle,
  windowTitle,
} from './planner.mjs';

const COPY_NAME = /^[0-9a-f]{32}\.json$/;
const recoveryFolder = (dataHome) => join(dataHome, 'com.keswold.dayloom', 'recovery');

/** The names in the recovery folder of `dataHome`, or none while it does not exist. */
const recoveryNames = (dataHome) => readdir(recoveryFolder(dataHome)).catch(() => []);

/** The texts of the copies of unsaved work in `dataHome`, by file name. */
async function copies(dataHome) {
  const found = {};
  for (const name of await recoveryNames(dataHome)) {
    if (!COPY_NAME.test(name)) continue;
    const text = await readFile(join(recoveryFolder(dataHome), name), 'utf8').catch(() => null);
    if (text !== null) found[name] = text;
  }
  return found;
}

/** Waits for a copy in `dataHome` whose document has these track names, and answers its name. */
function copyWithTracks(dataHome, names) {
  return until(
    async () => {
      for (const [name, text] of Object.entries(await copies(dataHome))) {
        const tracks = JSON.parse(text).document.tracks.map((track) => track.name);
        if (JSON.stringify(tracks) === JSON.stringify(names)) return name;
      }
      return null;
    },
    `a copy of the tracks ${names.join(', ')}`,
  );
}

const noCopies = (dataHome) =>
  until(
    async () => Object.keys(await copies(dataHome)).length === 0,
    'the copies of unsaved work to go',
  );

const trackNames = (app) =>
  app.runInPage(
    'return [...document.querySelectorAll(".track-name")].map((name) => name.textContent.trim())',
  );

const programPid = async (app) => Number(await readFile(app.pidFile, 'utf8'));

async function parentOf(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => null);
  // The command name in brackets may hold spaces; the parent's id is the second field after it.
  return stat === null ? 0 : Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
}

/** The web view's page processes started by the program `pid`, however deep below it. */
async function pageProcessesOf(pid) {
  const found = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const name = await readFile(`/proc/${entry}/comm`, 'utf8').catch(() => '');
    // The kernel keeps 15 characters of a command's name.
    if (name.trim() !== 'WebKitWebProcess'.slice(0, 15)) continue;
    for (let ancestor = Number(entry); ancestor > 1; ancestor = await parentOf(ancestor)) {
      if (ancestor === pid) {
        found.push(Number(entry));
        break;
      }
    }
  }
  return found;
}

const isRunning = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

/**
 * Ends the page's process as a crash would, and waits until the host has shown the page again:
 * a mark left in the old page is gone and the title shows `title`. The driver ends its session
 * with the page's process, so the program is driven through a new one from there.
 */
async function killPageProcess(app, title) {
  await app.runInPage('window.pageBeforeTheEnd = true;');
  const pages = await until(async () => {
    const found = await pageProcessesOf(await programPid(app));
    return found.length > 0 ? found : null;
  }, "the web view's page process");
  for (const pid of pages) process.kill(pid, 'SIGKILL');
  await until(async () => !pages.some(isRunning), 'the page process to end');
  await app.reattach();
  await app.waitFor(
    `!window.pageBeforeTheEnd && document.querySelector(".titlebar-title")?.textContent === ${JSON.stringify(title)}`,
    30000,
  );
}

/** Ends the whole program at once, as a kill -9 or a power cut does, and cleans up after it. */
async function killProgram(app) {
  const pid = await programPid(app);
  process.kill(pid, 'SIGKILL');
  await until(async () => !isRunning(pid), 'the program to end');
  await app.stop();
}

test("after the page's process ended the work is back unsaved, the close asks, and Save writes to its file", async () => {
  const { dataHome, planPath } = await planHome();
  const app = await startPlanner({ dataHome });
  try {
    await openRecent(app, 'plan.json');
    await waitForTitle(app, 'plan.json - DAYLOOM');
    await addTrack(app, 'Stage B');
    await waitForTitle(app, '* plan.json - DAYLOOM');
    await copyWithTracks(dataHome, ['Stage A', 'Stage B']);

    await killPageProcess(app, '* plan.json - DAYLOOM');
    assert.deepEqual(await trackNames(app), ['Stage A', 'Stage B']);

    // The close through the window manager asks about the restored work; Escape backs out.
    await altF4();
    await until(async () => (await question(app)) === 'Unsaved Changes', 'the close question');
    await chord(app, KEY.escape);
    await until(async () => (await question(app)) === null, 'the question to go');
    assert.equal(await windowTitle(app), '* plan.json - DAYLOOM');

    // Save writes where the window wrote before, asking nothing, and the copy goes.
    await chord(app, KEY.control, 's');
    await waitForTitle(app, 'plan.json - DAYLOOM');
    const saved = JSON.parse(await readFile(planPath, 'utf8'));
    assert.deepEqual(
      saved.tracks.map((track) => track.name),
      ['Stage A', 'Stage B'],
    );
    await noCopies(dataHome);

    await altF4();
    assert.equal(await app.exitStatus(20000), 0);
  } finally {
    await app.stop();
    await rm(dataHome, { recursive: true, force: true });
  }
});

test('after the whole program was killed the next start opens the edit unsaved; "Discard" drops it', async () => {
  const dataHome = await plannerDataHome();
  try {
    const killed = await startPlanner({ dataHome });
    await addTrack(killed, 'Stage B');
    await copyWithTracks(dataHome, ['Track 1', 'Stage B']);
    await killProgram(killed);

    const next = await startPlanner({ dataHome });
    try {
      await waitForTitle(next, '* Untitled - DAYLOOM');
      assert.deepEqual(await trackNames(next), ['Track 1', 'Stage B']);
      await altF4();
      await until(async () => (await question(next)) === 'Unsaved Changes', 'the close question');
      await answer(next, 'Discard');
      assert.equal(await next.exitStatus(20000), 0);
    } finally {
      await next.stop();
    }
    assert.deepEqual(await copies(dataHome), {});

    const clean = await startPlanner({ dataHome });
    try {
      assert.equal(await windowTitle(clean), 'Untitled - DAYLOOM');
      assert.deepEqual(await trackNames(clean), ['Track 1']);
    } finally {
      await clean.stop();
    }
  } finally {
    await rm(dataHome, { recursive: true, force: true });
  }
});

test("two programs that run at once never take each other's copy", async () => {
  const dataHome = await plannerDataHome();
  const started = [];
  try {
    const first = await startPlanner({ dataHome });
    started.push(first);
    await addTrack(first, 'First Stage');
    const firstCopy = await copyWithTracks(dataHome, ['Track 1', 'First Stage']);
    const firstText = (await copies(dataHome))[firstCopy];

    const second = await startPlanner({ dataHome });
    started.push(second);
    // Each window holds its own lock once its page has asked for its copy.
    await until(
      async () => (await recoveryNames(dataHome)).filter((n) => n.endsWith('.lock')).length === 2,
      'the second window to take its place',
    );
    assert.equal(await windowTitle(second), 'Untitled - DAYLOOM');
    assert.deepEqual(await trackNames(second), ['Track 1']);
    assert.equal((await copies(dataHome))[firstCopy], firstText);

    await addTrack(second, 'Second Stage');
    const secondCopy = await copyWithTracks(dataHome, ['Track 1', 'Second Stage']);
    assert.notEqual(secondCopy, firstCopy);

    // Each page that starts again takes its own window's copy.
    await killPageProcess(first, '* Untitled - DAYLOOM');
    assert.deepEqual(await trackNames(first), ['Track 1', 'First Stage']);
    await killPageProcess(second, '* Untitled - DAYLOOM');
    assert.deepEqual(await trackNames(second), ['Track 1', 'Second Stage']);
  } finally {
    for (const app of started) await app.stop();
    await rm(dataHome, { recursive: true, force: true });
  }
});

test('a copy that cannot be read is set aside with its bytes and its reason logged', async () => {
  const dataHome = await plannerDataHome();
  const broken = '{"version":1,"path":null,"saved":';
  await mkdir(recoveryFolder(dataHome), { recursive: true });
  // The copy of a window that ended: no lock file is held for it.
  await writeFile(join(recoveryFolder(dataHome), `${'d'.repeat(32)}.json`), broken);
  const app = await startPlanner({ dataHome });
  try {
    const aside = await until(
      async () => (await recoveryNames(dataHome)).find((name) => name.includes('.unreadable-')),
      'the copy to be set aside',
    );
    assert.equal(await readFile(join(recoveryFolder(dataHome), aside), 'utf8'), broken);
    assert.deepEqual(await copies(dataHome), {});
    const logged = await until(async () => {
      const output = await app.errorOutput();
      return output.includes(aside) ? output : null;
    }, 'the log line');
    assert.match(
      logged,
      new RegExp(
        `could not be opened \\(.*JSON.*\\); it is kept as .*${aside.replaceAll('.', '\\.')}`,
      ),
    );
    assert.equal(await windowTitle(app), 'Untitled - DAYLOOM');

    // The window goes on as usual, keeping copies of its own work again.
    await addTrack(app, 'Stage B');
    await copyWithTracks(dataHome, ['Track 1', 'Stage B']);
  } finally {
    await app.stop();
    await rm(dataHome, { recursive: true, force: true });
  }
});
