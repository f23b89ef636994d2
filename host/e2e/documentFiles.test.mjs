// Saving and opening a timetable through the program's real GTK file dialogs, driven with
// xdotool the way a user would drive them with the keyboard.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, stat, utimes, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { startProgram } from './harness.mjs';
import { answerDialog, focusWindow, pressKeys, until } from './planner.mjs';

const fixtures = resolve(import.meta.dirname, '../../ui/core/fixtures');

const pageText = (app) => app.runInPage('return document.body.textContent');

test('a new document is saved through the save dialog, then a file is opened and saved again', async () => {
  const app = await startProgram();
  try {
    const planPath = join(app.folder, 'plan.json');
    await focusWindow('Dayloom');
    await pressKeys('ctrl+s');
    await answerDialog('Save Timetable', planPath);

    const saved = await until(() => readFile(planPath, 'utf8'), 'the saved document');
    const lines = saved.split('\n');
    assert.equal(lines.length, 21);
    assert.match(
      lines[10],
      /^ {6}"id": "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}",$/,
    );
    assert.deepEqual(JSON.parse(saved), {
      version: 1,
      config: { startHour: 12, endHour: 24, timeResolution: 15, pixelsPerHour: 80 },
      tracks: [{ id: JSON.parse(saved).tracks[0].id, name: 'Track 1', order: 0 }],
      blocks: [],
      days: ['Day 1'],
      currentDay: 'Day 1',
    });
    await until(
      async () => (await pageText(app)).includes('plan.json'),
      'the title to name the file',
    );

    // Save As to a name without an extension: the dialog completes it with ".json".
    await focusWindow('Dayloom');
    await pressKeys('ctrl+shift+s');
    await answerDialog('Save Timetable', join(app.folder, 'copy'));
    const copy = await until(() => readFile(join(app.folder, 'copy.json'), 'utf8'), 'the copy');
    assert.equal(copy, saved);

    const festivalPath = join(app.folder, 'festival.json');
    const festival = await readFile(join(fixtures, 'festival.json'));
    await writeFile(festivalPath, festival);
    await focusWindow('Dayloom');
    await pressKeys('ctrl+o');
    await answerDialog('Open Timetable', festivalPath, { openLocation: true });
    await until(async () => (await pageText(app)).includes('festival.json'), 'the opened file');

    // Saving the opened document unchanged writes it straight back, byte for byte.
    const longAgo = new Date(Date.now() - 3600_000);
    await utimes(festivalPath, longAgo, longAgo);
    await focusWindow('Dayloom');
    await pressKeys('ctrl+s');
    await until(
      async () => (await stat(festivalPath)).mtimeMs > longAgo.getTime() + 1000,
      'the second save',
    );
    assert.deepEqual(await readFile(festivalPath), festival);

    const settingsPath = join(app.dataHome, 'com.keswold.dayloom', 'config.json');
    const settings = JSON.parse(await readFile(settingsPath, 'utf8'));
    assert.deepEqual(settings.recentProjects, [
      festivalPath,
      join(app.folder, 'copy.json'),
      planPath,
    ]);
  } finally {
    await app.stop();
  }
});
