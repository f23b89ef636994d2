// The native file dialogs as the user meets them: the folder each one opens in, and their look
// beside the dark program. A name typed without a folder is taken in the folder the dialog
// opened in, so where the file lands shows where the dialog started.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFile, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { screenshotDisplay } from './harness.mjs';
import { pngPixels } from './pngPixels.mjs';
import {
  KEY,
  answerDialog,
  cancelDialog,
  chord,
  focusWindow,
  menu,
  plannerDataHome,
  startPlanner,
  stopPlanner,
  until,
  waitForTitle,
} from './planner.mjs';

const run = promisify(execFile);
const fixtures = resolve(import.meta.dirname, '../../ui/core/fixtures');

const written = (path) => until(() => readFile(path, 'utf8').then(() => true), path);

test('each dialog opens in the document’s folder, else where its kind was last used, else at home', async () => {
  const dataHome = await plannerDataHome();
  const home = join(dataHome, 'home');
  const plans = join(dataHome, 'plans');
  const exports = join(dataHome, 'exports');
  for (const folder of [home, plans, exports]) await mkdir(folder);
  await copyFile(join(fixtures, 'festival.json'), join(plans, 'festival.json'));
  await writeFile(
    join(exports, 'in.csv'),
    'day,trackName,meta,title,startTime,endTime,status\r\nDay 1,Main,,Talk,13:00,14:00,',
  );
  const app = await startPlanner({ dataHome, env: { HOME: home } });
  try {
    // Nothing known yet: the home folder, not the folder the program was started from.
    await chord(app, KEY.control, 's');
    await answerDialog('Save Timetable', 'first.json');
    await written(join(home, 'first.json'));

    await chord(app, KEY.control, 'o');
    await answerDialog('Open Timetable', join(plans, 'festival.json'), { openLocation: true });
    await waitForTitle(app, 'festival.json - DAYLOOM');
    // The opened document's folder, for its CSV too.
    await menu(app, 'Save', 'Export CSV...');
    await answerDialog('Export to CSV', 'festival.csv');
    await written(join(plans, 'festival.csv'));

    // An import leaves the document untitled: each kind goes back to where it was last used.
    await menu(app, 'File', 'Import CSV...');
    await answerDialog('Import from CSV', join(exports, 'in.csv'), { openLocation: true });
    await waitForTitle(app, 'Untitled - DAYLOOM');
    await menu(app, 'Save', 'Export CSV...');
    await answerDialog('Export to CSV', 'again.csv');
    await written(join(exports, 'again.csv'));
    await chord(app, KEY.control, 's');
    await answerDialog('Save Timetable', 'imported.json');
    await written(join(plans, 'imported.json'));

    // The open dialog starts there as well: a bare name is found in the document's folder.
    await chord(app, KEY.control, 'o');
    await answerDialog('Open Timetable', 'festival.json', { openLocation: true });
    await waitForTitle(app, 'festival.json - DAYLOOM');
  } finally {
    await stopPlanner(app);
  }
});

/** The mean brightness (0 to 255) of a window's area in a picture of the whole display. */
async function windowBrightness(id, file) {
  const { stdout } = await run('xdotool', ['getwindowgeometry', '--shell', id]);
  const geometry = Object.fromEntries(
    stdout
      .trim()
      .split('\n')
      .map((line) => line.split('='))
      .map(([key, value]) => [key, Number(value)]),
  );
  try {
    await screenshotDisplay(file);
    const picture = pngPixels(await readFile(file));
    let sum = 0;
    let count = 0;
    for (let y = geometry.Y; y < geometry.Y + geometry.HEIGHT; y += 4) {
      for (let x = geometry.X; x < geometry.X + geometry.WIDTH; x += 4) {
        const [r, g, b] = picture.pixel(x, y);
        sum += 0.299 * r + 0.587 * g + 0.114 * b;
        count++;
      }
    }
    return sum / count;
  } finally {
    await rm(file, { force: true });
  }
}

test('the file dialogs take the dark variant of the desktop theme', async () => {
  const app = await startPlanner();
  try {
    await chord(app, KEY.control, 's');
    const id = await focusWindow('Save Timetable');
    // The light theme draws the chooser near white (above 200), the dark one near black; the
    // dialog may still be drawing its first frames.
    let brightness = null;
    await until(async () => {
      brightness = await windowBrightness(id, join(app.folder, 'display.png'));
      return brightness < 100;
    }, 'a dark save dialog').catch(() => {});
    assert.ok(brightness < 100, `the save dialog's brightness is ${brightness}`);
    await cancelDialog('Save Timetable');
  } finally {
    await stopPlanner(app);
  }
});
