import { beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { getWindowState, initAppConfig } from '$core/appConfigStore.svelte';
import {
  acceptConfirm,
  cancelConfirm,
  dismissConfirm,
  getConfirmOptions,
  isConfirmOpen,
} from '$core/confirmStore.svelte';
import { addTrack, hasUnsavedChanges, markSaved } from '$core/timetableStore.svelte';
import { registerPendingEdit } from '$core/unsavedWork';
import { newTimetable, openTimetable } from '$core/documentFiles';
import { startRecoveryCopy } from '$core/recoveryCopy.svelte';
import { closeSequence, requestClose } from './closeFlow';
import { installWindowHost, type WindowHost } from './testing/windowHost';

let win: WindowHost;

beforeAll(async () => {
  win = installWindowHost();
  await initAppConfig();
});

beforeEach(() => {
  win.calls = [];
  win.host.calls = [];
  markSaved();
});

async function settle(): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, 0));
}

describe('requestClose', () => {
  test('without changes it saves the geometry and closes at once', async () => {
    win.window = { x: 40, y: 30, width: 1100, height: 820, maximized: false };
    await requestClose();
    expect(win.operations()).toEqual([
      'queryOuterPosition',
      'queryOuterSize',
      'queryMaximized',
      'closeWindow',
    ]);
    expect(getWindowState()).toEqual({ x: 40, y: 30, width: 1100, height: 820, maximized: false });
    expect(win.host.text(`${win.host.appDataDirectory}/config.json`)).toContain('"width": 1100');
  });

  test('with changes it asks, and "Discard" closes without saving', async () => {
    addTrack('Stage 2');
    const closing = requestClose();
    await settle();
    expect(getConfirmOptions()).toEqual({
      title: 'Unsaved Changes',
      message: 'You have unsaved changes. Do you want to save before closing?',
      confirmText: 'Save & Close',
      cancelText: 'Discard',
    });
    cancelConfirm();
    await closing;
    expect(win.host.operations()).not.toContain('chooseFileToSave');
    expect(win.operations()).toContain('closeWindow');
  });

  test('Escape or a click beside the question backs out: nothing is saved, lost or closed', async () => {
    addTrack('Stage 2b');
    const closing = requestClose();
    await settle();
    dismissConfirm();
    await closing;
    expect(win.host.operations()).not.toContain('chooseFileToSave');
    expect(win.operations()).toEqual([]);
    expect(hasUnsavedChanges()).toBe(true);
  });

  test('a second request while the question is shown is the same close', async () => {
    addTrack('Stage 2c');
    const first = requestClose();
    await settle();
    await requestClose();
    expect(isConfirmOpen()).toBe(true);
    cancelConfirm();
    await first;
    expect(win.operations().filter((name) => name === 'closeWindow')).toHaveLength(1);
  });

  test('"Save & Close" with a cancelled save dialog leaves the window open and unsaved', async () => {
    addTrack('Stage 3');
    win.host.dialogAnswers = [null];
    const closing = requestClose();
    await settle();
    acceptConfirm();
    await closing;
    expect(win.host.operations()).toContain('chooseFileToSave');
    expect(win.operations()).toEqual([]);
    expect(hasUnsavedChanges()).toBe(true);
  });

  test('"Save & Close" writes the document, then closes', async () => {
    addTrack('Stage 4');
    win.host.directories.add('/home/user');
    win.host.dialogAnswers = ['/home/user/plan.json'];
    const closing = requestClose();
    await settle();
    acceptConfirm();
    await closing;
    expect(win.host.text('/home/user/plan.json')).toContain('"Stage 4"');
    expect(win.operations().at(-1)).toBe('closeWindow');
  });

  test('a changed editor form alone is asked about; its refused save keeps the window open', async () => {
    const unregister = registerPendingEdit({ isChanged: () => true, commit: () => false });
    const closing = requestClose();
    await settle();
    expect(getConfirmOptions()?.confirmText).toBe('Save & Close');
    acceptConfirm();
    await closing;
    unregister();
    expect(win.host.operations()).not.toContain('chooseFileToSave');
    expect(win.operations()).toEqual([]);
  });
});

describe('requestClose replaced by another question', () => {
  test.each([
    ['New', newTimetable],
    ['Open', openTimetable],
  ])('Ctrl+%s while it asks keeps the window open and the document unsaved', async (_, other) => {
    addTrack('Stage 5');
    const closing = requestClose();
    await settle();
    const asking = other();
    await closing;
    expect(getConfirmOptions()?.confirmText).not.toBe('Save & Close');
    cancelConfirm();
    await asking;
    expect(win.operations()).toEqual([]);
    expect(win.host.operations()).not.toContain('chooseFileToSave');
    expect(hasUnsavedChanges()).toBe(true);
  });
});

describe('closeSequence', () => {
  test('a geometry save that hangs closes the window after 500 ms', async () => {
    vi.useFakeTimers();
    const release = win.hold('queryOuterSize');
    const closing = closeSequence();
    await vi.advanceTimersByTimeAsync(499);
    expect(win.operations()).not.toContain('closeWindow');
    await vi.advanceTimersByTimeAsync(1);
    expect(win.operations().filter((name) => name === 'closeWindow')).toHaveLength(1);
    release();
    await closing;
    vi.useRealTimers();
    expect(win.operations().filter((name) => name === 'closeWindow')).toHaveLength(2);
  });

  test('a failed query still closes the window', async () => {
    win.fail('queryOuterPosition', 'window not found');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await closeSequence();
    expect(win.operations()).toEqual(['queryOuterPosition', 'closeWindow']);
    error.mockRestore();
  });
});

describe('the copy of unsaved work', () => {
  test('"Discard" removes it before the window closes', async () => {
    const document = {
      config: { startHour: 12, endHour: 24, timeResolution: 15, pixelsPerHour: 80 },
      tracks: [{ id: 'kept', name: 'Kept Stage', order: 0 }],
      blocks: [],
      days: ['Day 1'],
      currentDay: 'Day 1',
    };
    const copy = { version: 1, path: null, fileIdentity: null, saved: document, document };
    const path = win.host.recoveryCopyPath;
    win.host.files.set(path, new TextEncoder().encode(JSON.stringify(copy)));
    await startRecoveryCopy();
    addTrack('Stage 6');
    const release = win.hold('closeWindow');
    const closing = requestClose();
    await settle();
    cancelConfirm();
    await vi.waitFor(() => expect(win.operations()).toContain('closeWindow'));
    expect(win.host.files.has(path)).toBe(false);
    release();
    await closing;
  });
});
