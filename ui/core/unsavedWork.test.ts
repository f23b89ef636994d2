import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { installFakeHost, type FakeHost } from './testing/fakeHost';

let host: FakeHost;
let files: typeof import('./documentFiles');
let csv: typeof import('./csv');
let store: typeof import('./timetableStore.svelte');
let questions: typeof import('./confirmStore.svelte');
let work: typeof import('./unsavedWork');

beforeAll(() => import('./csv'), 60_000);

beforeEach(async () => {
  vi.resetModules();
  host = installFakeHost();
  host.directories.add('/plans');
  host.files.set('/plans/other.json', new TextEncoder().encode('{"days":["Day 1"]}'));
  host.files.set('/plans/other.csv', new Uint8Array());
  vi.spyOn(console, 'error').mockImplementation(() => {});
  files = await import('./documentFiles');
  csv = await import('./csv');
  store = await import('./timetableStore.svelte');
  questions = await import('./confirmStore.svelte');
  work = await import('./unsavedWork');
  await (await import('./appConfigStore.svelte')).initAppConfig();
});

afterEach(() => vi.restoreAllMocks());

/** A stand-in for the block editor: a changed form whose save adds a block, or refuses. */
function changedForm(passes = true) {
  const form = {
    changed: true,
    commits: 0,
    isChanged: () => form.changed,
    commit: () => {
      form.commits++;
      if (!passes) return false;
      store.addBlock({
        trackId: store.getTracks()[0]?.id ?? '',
        title: 'Typed in the editor',
        startMinutes: 780,
        endMinutes: 840,
        status: 'planned',
      });
      form.changed = false;
      return true;
    },
  };
  return form;
}

describe('a changed editor form', () => {
  test('is unsaved work while the document itself is saved', () => {
    expect(work.hasUnsavedWork()).toBe(false);
    const form = changedForm();
    const unregister = work.registerPendingEdit(form);
    expect(store.hasUnsavedChanges()).toBe(false);
    expect(work.hasUnsavedWork()).toBe(true);
    form.changed = false;
    expect(work.hasUnsavedWork()).toBe(false);
    form.changed = true;
    unregister();
    expect(work.hasUnsavedWork()).toBe(false);
  });

  test('unregistering an earlier form leaves the later one registered', () => {
    const unregisterFirst = work.registerPendingEdit(changedForm());
    work.registerPendingEdit(changedForm());
    unregisterFirst();
    expect(work.hasUnsavedWork()).toBe(true);
  });

  test.each([false, true])(
    'is saved into the document before a save (save as: %s)',
    async (saveAs) => {
      const form = changedForm();
      work.registerPendingEdit(form);
      host.dialogAnswers.push('/plans/plan.json');
      expect(await files.saveTimetable(saveAs)).toBe(true);
      const written = JSON.parse(host.text('/plans/plan.json') ?? '{}');
      expect(written.blocks.map((b: { title: string }) => b.title)).toEqual([
        'Typed in the editor',
      ]);
      expect(store.hasUnsavedChanges()).toBe(false);
      expect(work.hasUnsavedWork()).toBe(false);
    },
  );

  test('refused by its own checks, stops the save before anything is asked or written', async () => {
    const form = changedForm(false);
    work.registerPendingEdit(form);
    const callsBefore = host.calls.length;
    expect(await files.saveTimetable()).toBe(false);
    expect(form.commits).toBe(1);
    expect(host.calls.length).toBe(callsBefore);
    expect(store.getCurrentFilePath()).toBeNull();
  });

  test('an unchanged form is not saved again', async () => {
    const form = changedForm();
    form.changed = false;
    work.registerPendingEdit(form);
    host.dialogAnswers.push('/plans/plan.json');
    expect(await files.saveTimetable()).toBe(true);
    expect(form.commits).toBe(0);
  });

  test.each([
    ['New', () => files.newTimetable(), 'You have unsaved changes. Create a new file anyway?'],
    ['Open', () => files.openTimetable(), 'You have unsaved changes. Load a different file?'],
    [
      'Open Recent',
      () => files.openTimetableFromPath('/plans/other.json'),
      'You have unsaved changes. Load a different file?',
    ],
    ['Import CSV', () => csv.importCsv(), 'You have unsaved changes. Import from CSV anyway?'],
  ])('%s asks first, and declined leaves everything as it was', async (_name, run, message) => {
    const form = changedForm();
    work.registerPendingEdit(form);
    const tracks = store.getTracks();
    const done = run();
    await vi.waitFor(() => expect(questions.isConfirmOpen()).toBe(true));
    expect(questions.getConfirmOptions()?.message).toBe(message);
    questions.cancelConfirm();
    expect(await done).toBe(false);
    expect(store.getTracks()).toBe(tracks);
    expect(form.commits).toBe(0);
    expect(host.operations()).not.toContain('chooseFileToOpen');
  });
});
