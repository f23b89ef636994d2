// The native file dialogs as the user meets them: the folder each one opens in. A name typed
// without a folder is taken in the folder the dialog opened in, so where the file lands shows
// where the dialog started.

import { test } from 'node:test';
import { copyFile, mkdir, readFile, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import {
  KEY,
  answerDialog,
  chord,
  menu,
  plannerDataHome,
  startPlanner,
  stopPlanner,
  until,
  waitForTitle,
} from './planner.mjs';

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
