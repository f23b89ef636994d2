import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { setTimeout as delay } from 'node:timers/promises';
import { startProgram } from './harness.mjs';

const run = promisify(execFile);

/** Clicks a link made for the test and tells whether the link opener took the click. */
const clickScript = `
  const [href, target, init] = arguments;
  const link = document.createElement('a');
  link.href = href;
  if (target) link.target = target;
  link.textContent = 'link';
  document.body.append(link);
  let taken = null;
  window.addEventListener('click', (event) => (taken = event.defaultPrevented), { once: true });
  link.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...init }));
  link.remove();
  return taken;`;

test('the link opener takes web links that leave the page and nothing else', async () => {
  const app = await startProgram();
  try {
    // Opening fails on a machine without a browser; only whether the click was taken counts.
    assert.equal(await app.runInPage(clickScript, ['https://example.com/', '_blank', {}]), true);
    assert.equal(
      await app.runInPage(clickScript, ['mailto:a@example.com', '', { ctrlKey: true }]),
      true,
    );
    assert.equal(
      await app.runInPage(clickScript, ['https://example.com/', '_blank', { altKey: true }]),
      false,
    );
    assert.equal(await app.runInPage(clickScript, ['https://example.com/', '', {}]), false);
    assert.equal(await app.runInPage(clickScript, ['file:///etc/passwd', '_blank', {}]), false);
    assert.equal(await app.session.url(), 'dayloom://localhost/');
  } finally {
    await app.stop();
  }
});

/** Presses a key in the newest of at least `count` visible windows with this title. */
async function pressInWindow(title, key, count = 1) {
  const deadline = Date.now() + 10000;
  while (Date.now() < deadline) {
    try {
      const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]);
      const ids = stdout.trim().split('\n').filter(Boolean).map(Number);
      if (ids.length >= count) {
        const id = String(Math.max(...ids));
        await run('xdotool', ['windowactivate', '--sync', id]);
        await delay(500);
        await run('xdotool', ['key', '--clearmodifiers', key]);
        return;
      }
    } catch {
      // no such window yet
    }
    await delay(100);
  }
  throw new Error(`no window "${title}"`);
}

test('a cancelled save dialog answers null; alert and confirm become host boxes', async () => {
  const app = await startProgram();
  try {
    const answer = app.invoke('host:dialogService.chooseFileToSave', {
      options: {
        title: 'Save Timetable',
        defaultPath: 'timetable.json',
        filters: [{ name: 'Timetable', extensions: ['json'] }],
      },
    });
    await pressInWindow('Save Timetable', 'Escape');
    assert.deepEqual(await answer, { ok: true, value: null });

    // alert hands its text to the host and returns at once, without waiting for the box.
    assert.equal(await app.runInPage('return window.alert("Saved") === undefined'), true);
    await pressInWindow('Dayloom', 'Return', 2);

    const confirmed = app.runInPage('return window.confirm("Replace it?")');
    // The box shares its title with the main window; it is the newer of the two.
    await pressInWindow('Dayloom', 'Return', 2);
    assert.equal(await confirmed, true);
  } finally {
    await app.stop();
  }
});
