import { flushSync } from 'svelte';
import {
  afterEach,
  beforeAll,
  beforeEach,
  describe,
  expect,
  test,
  vi,
  type MockInstance,
} from 'vitest';
import { installFakeHost, type FakeHost } from './testing/fakeHost';
import type { DocumentState } from './timetableTypes';

let host: FakeHost;
let errors: MockInstance<typeof console.error>;
let copies: typeof import('./recoveryCopy.svelte');
let files: typeof import('./documentFiles');
let store: typeof import('./timetableStore.svelte');
let csv: typeof import('./csv');
let questions: typeof import('./confirmStore.svelte');

beforeAll(() => import('./csv'), 60_000);

beforeEach(async () => {
  vi.resetModules();
  vi.useFakeTimers();
  host = installFakeHost();
  host.directories.add('/plans');
  host.files.set('/plans/other.json', new TextEncoder().encode('{"days":["Day 1"]}'));
  host.files.set('/plans/other.csv', new Uint8Array());
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  copies = await import('./recoveryCopy.svelte');
  files = await import('./documentFiles');
  store = await import('./timetableStore.svelte');
  csv = await import('./csv');
  questions = await import('./confirmStore.svelte');
  await (await import('./appConfigStore.svelte')).initAppConfig();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const DAY = 'Day 1';
const CONFIG = { startHour: 12, endHour: 24, timeResolution: 15, pixelsPerHour: 80 };

function documentWith(...trackNames: string[]): DocumentState {
  return {
    config: CONFIG,
    tracks: trackNames.map((name, order) => ({ id: `track-${order}`, name, order })),
    blocks: [],
    days: [DAY],
    currentDay: DAY,
  };
}

/** A copy as a page writes it, by default of plan.json with one track added since its save. */
function copyText({
  path = '/plans/plan.json' as string | null,
  fileIdentity = 'content:saved plan' as string | null,
  saved = documentWith('Stage A'),
  document = documentWith('Stage A', 'Stage B'),
} = {}): string {
  return JSON.stringify({
    version: 1,
    path,
    fileIdentity,
    saved,
    document: { version: 1, ...document },
  });
}

function putCopy(text: string): void {
  host.files.set(host.recoveryCopyPath, new TextEncoder().encode(text));
}

function writtenCopy(): {
  path: string | null;
  fileIdentity: string | null;
  saved: DocumentState;
  document: DocumentState;
} | null {
  const text = host.text(host.recoveryCopyPath);
  return text === undefined ? null : JSON.parse(text);
}

const trackNames = () => store.getTracks().map((track) => track.name);

/** Lets the watcher see the store's change and the work it starts run to its end. */
async function settled(): Promise<void> {
  flushSync();
  for (let turn = 0; turn < 20; turn++) await vi.advanceTimersByTimeAsync(0);
}

describe('at start', () => {
  test('opens the copy as unsaved work under its path, and Save writes there', async () => {
    host.files.set('/plans/plan.json', new TextEncoder().encode('saved plan'));
    putCopy(copyText());
    await copies.startRecoveryCopy();
    expect(trackNames()).toEqual(['Stage A', 'Stage B']);
    expect(store.getCurrentFilePath()).toBe('/plans/plan.json');
    expect(store.hasUnsavedChanges()).toBe(true);

    // The saved state came along: taking the change back by hand makes the document clean.
    store.deleteTrack('track-1');
    expect(store.hasUnsavedChanges()).toBe(false);
    store.addTrack('Stage B');

    const callsBefore = host.calls.length;
    expect(await files.saveTimetable()).toBe(true);
    const newCalls = host.calls.slice(callsBefore).map((call) => call.operation);
    expect(newCalls).not.toContain('chooseFileToSave');
    expect(JSON.parse(host.text('/plans/plan.json') ?? '{}').tracks.length).toBe(2);
    await settled();
    expect(writtenCopy()).toBeNull();
  });

  test("keeps what the document's file held, so a Save still asks when someone wrote it since", async () => {
    host.files.set('/plans/plan.json', new TextEncoder().encode('written by someone else'));
    putCopy(copyText({ fileIdentity: 'content:what this window read' }));
    await copies.startRecoveryCopy();
    const saving = files.saveTimetable();
    await vi.waitFor(() => expect(questions.isConfirmOpen()).toBe(true));
    expect(questions.getConfirmOptions()?.title).toBe('File Changed on Disk');
    questions.cancelConfirm();
    expect(await saving).toBe(false);
  });

  test('an untitled document comes back untitled', async () => {
    putCopy(copyText({ path: null, fileIdentity: null }));
    await copies.startRecoveryCopy();
    expect(store.getCurrentFilePath()).toBeNull();
    expect(store.hasUnsavedChanges()).toBe(true);
  });

  test.each([
    ['text that is no JSON', '{"version":1,', /JSON/],
    ['another kind of file', '{"tracks":[]}', /not a copy of unsaved work/],
    [
      'a copy without its saved state',
      copyText().replace('"saved"', '"other"'),
      /saved should be an object/,
    ],
    [
      'a document of the wrong types',
      copyText({ document: { ...documentWith('A'), tracks: 3 as never } }),
      /document: tracks should be a list, found the number 3/,
    ],
    [
      'a copy without a part',
      copyText({ saved: { ...documentWith('A'), days: null as never } }),
      /saved.days is missing/,
    ],
  ])(
    '%s is set aside with its reason, and the page starts as usual',
    async (_name, text, reason) => {
      putCopy(text);
      await copies.startRecoveryCopy();
      expect(trackNames()).toEqual(['Track 1']);
      expect(store.hasUnsavedChanges()).toBe(false);
      expect(host.text(host.asidePath)).toBe(text);
      const aside = host.calls.find((call) => call.operation === 'setRecoveryCopyAside');
      expect(aside?.args.reason).toMatch(reason);
      expect(errors).toHaveBeenCalledWith(
        'Failed to restore unsaved work:',
        expect.stringMatching(new RegExp(`${reason.source}.*kept as ${host.asidePath}`)),
      );

      // Work from here on is kept again.
      await settled();
      store.addTrack('Stage B');
      await settled();
      await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS);
      expect(writtenCopy()?.document.tracks.map((track) => track.name)).toEqual([
        'Track 1',
        'Stage B',
      ]);
    },
  );

  test('a copy that can be neither read nor set aside is left as it is, and no copy is kept', async () => {
    putCopy('not json');
    host.fail('setRecoveryCopyAside', 'failed to rename');
    await copies.startRecoveryCopy();
    expect(errors).toHaveBeenCalledWith(
      'Failed to restore unsaved work:',
      expect.stringMatching(/stays at .*could not be set aside: failed to rename/),
    );
    store.addTrack('Stage B');
    await settled();
    await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS);
    expect(host.text(host.recoveryCopyPath)).toBe('not json');
  });
});

describe('while the program runs', () => {
  beforeEach(async () => {
    await copies.startRecoveryCopy();
    await settled();
  });

  test('a change is copied once the document has been still for the delay', async () => {
    store.addTrack('Stage B');
    await settled();
    await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS - 1);
    expect(writtenCopy()).toBeNull();
    // Every further change starts the wait again.
    store.addTrack('Stage C');
    await settled();
    await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS - 1);
    expect(writtenCopy()).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    const copy = writtenCopy();
    expect(copy?.path).toBeNull();
    expect(copy?.document.tracks.map((track) => track.name)).toEqual([
      'Track 1',
      'Stage B',
      'Stage C',
    ]);
    expect(copy?.saved.tracks.map((track) => track.name)).toEqual(['Track 1']);
  });

  test('the steps of a gesture cost a timer each and are copied once, after the last', async () => {
    const trackId = store.getTracks()[0]!.id;
    const block = store.addBlock({
      trackId,
      title: 'Talk',
      startMinutes: 780,
      endMinutes: 840,
      status: 'planned',
    });
    const stringify = vi.spyOn(JSON, 'stringify');
    for (let step = 1; step <= 50; step++) {
      store.updateBlock(block.id, { endMinutes: 840 + step });
      await settled();
    }
    expect(stringify).not.toHaveBeenCalled();
    expect(writtenCopy()).toBeNull();
    await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS);
    expect(host.operations().filter((operation) => operation === 'storeTextFile')).toHaveLength(1);
    expect(writtenCopy()?.document.blocks[0]?.endMinutes).toBe(890);
  });

  test('a change taken back by hand removes the copy', async () => {
    store.addTrack('Stage B');
    await settled();
    await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS);
    expect(writtenCopy()).not.toBeNull();
    store.deleteTrack(store.getTracks()[1]!.id);
    await settled();
    await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS);
    expect(writtenCopy()).toBeNull();
  });

  test.each([
    ['a save', () => (host.dialogAnswers.push('/plans/plan.json'), files.saveTimetable())],
    ['New', () => files.newTimetable()],
    ['Open Recent', () => files.openTimetableFromPath('/plans/other.json')],
    ['Import CSV', () => (host.dialogAnswers.push('/plans/other.csv'), csv.importCsv())],
  ])('%s removes the copy at once', async (_name, run) => {
    store.addTrack('Stage B');
    await settled();
    await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS);
    expect(writtenCopy()).not.toBeNull();
    const done = run();
    await settled();
    if (questions.isConfirmOpen()) questions.acceptConfirm();
    expect(await done).toBe(true);
    await settled();
    expect(writtenCopy()).toBeNull();
  });

  test('an edit made while a save writes keeps the copy, now of the newer document', async () => {
    store.addTrack('Stage B');
    await settled();
    await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS);
    const release = host.hold('storeTextFile');
    host.dialogAnswers.push('/plans/plan.json');
    const saving = files.saveTimetable();
    await vi.waitFor(() =>
      expect(host.calls.map((call) => call.args.path)).toContain('/plans/plan.json'),
    );
    store.addTrack('Stage C');
    release();
    expect(await saving).toBe(true);
    await settled();
    const copy = writtenCopy();
    expect(copy?.path).toBe('/plans/plan.json');
    expect(copy?.document.tracks.map((track) => track.name)).toEqual([
      'Track 1',
      'Stage B',
      'Stage C',
    ]);
    expect(copy?.saved.tracks.map((track) => track.name)).toEqual(['Track 1', 'Stage B']);
  });

  test('discarding removes the copy, after a write still under way', async () => {
    store.addTrack('Stage B');
    await settled();
    const release = host.hold('storeTextFile');
    await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS);
    const discarding = copies.discardRecoveryCopy();
    release();
    await discarding;
    expect(writtenCopy()).toBeNull();
    expect(host.operations().slice(-2)).toEqual(['storeTextFile', 'removeRecoveryCopy']);
  });

  test('a failed write is logged and the next change writes again', async () => {
    host.failOnce('storeTextFile', 'failed to write bytes');
    store.addTrack('Stage B');
    await settled();
    await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS);
    expect(errors).toHaveBeenCalledWith(
      'Failed to keep a copy of unsaved work:',
      'failed to write bytes',
    );
    store.addTrack('Stage C');
    await settled();
    await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS);
    expect(writtenCopy()?.document.tracks).toHaveLength(3);
  });
});

test('a copy written by one page opens in the next as the same unsaved document', async () => {
  await copies.startRecoveryCopy();
  host.dialogAnswers.push('/plans/plan.json');
  await files.saveTimetable();
  store.addTrack('Stage B');
  store.updateConfig({ pixelsPerHour: 120 });
  await settled();
  await vi.advanceTimersByTimeAsync(copies.COPY_DELAY_MS);
  const before = files.toDocument();

  // The page's process ended; the host loads the page again, with its modules afresh.
  vi.resetModules();
  copies = await import('./recoveryCopy.svelte');
  store = await import('./timetableStore.svelte');
  files = await import('./documentFiles');
  await copies.startRecoveryCopy();
  expect(files.toDocument()).toEqual(before);
  expect(store.getCurrentFilePath()).toBe('/plans/plan.json');
  expect(store.hasUnsavedChanges()).toBe(true);
  store.updateConfig({ pixelsPerHour: 80 });
  store.deleteTrack(store.getTracks()[1]!.id);
  expect(store.hasUnsavedChanges()).toBe(false);
});
