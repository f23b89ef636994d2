import { readFileSync } from 'node:fs';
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
import type { HostOperation } from './hostClient';
import { installFakeHost, type FakeHost } from './testing/fakeHost';

const FESTIVAL = readFileSync(new URL('./fixtures/festival.json', import.meta.url));
const HEADER = 'day,trackName,meta,title,startTime,endTime,status';
const DENIED = (path: string) =>
  `failed to open file at path: ${path} with error: Permission denied`;

let host: FakeHost;
let errors: MockInstance<typeof console.error>;

/** The core's modules, imported afresh for each test, so that their state starts anew. */
async function freshCore() {
  const [failures, files, csv, store, settings, questions] = await Promise.all([
    import('./failureNotice.svelte'),
    import('./documentFiles'),
    import('./csv'),
    import('./timetableStore.svelte'),
    import('./appConfigStore.svelte'),
    import('./confirmStore.svelte'),
  ]);
  return { failures, files, csv, store, settings, questions };
}

let core: Awaited<ReturnType<typeof freshCore>>;

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeAll(() => import('./csv'), 60_000);

beforeEach(async () => {
  vi.resetModules();
  host = installFakeHost();
  host.directories.add('/plans');
  host.files.set('/plans/festival.json', FESTIVAL);
  host.files.set('/plans/in.csv', new TextEncoder().encode(`${HEADER}\nFri,Main,,A,9:00,10:00,`));
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  core = await freshCore();
  await core.settings.initAppConfig();
  // Every case starts from an opened document with a change of its own.
  await core.files.openTimetableFromPath('/plans/festival.json');
  core.store.addDay('Sunday');
});

afterEach(() => vi.restoreAllMocks());

function snapshot() {
  return {
    document: core.files.toDocument(),
    path: core.store.getCurrentFilePath(),
    unsaved: core.store.hasUnsavedChanges(),
    recent: core.settings.getRecentProjects(),
  };
}

/** What the user is told of a failure, by the kind of operation. */
const WORDING = {
  open: { title: 'Could Not Open File', done: 'opened' },
  save: { title: 'Could Not Save File', done: 'saved' },
  import: { title: 'Could Not Import CSV', done: 'imported' },
  export: { title: 'Could Not Export CSV', done: 'exported' },
};

interface Operation {
  name: string;
  /** Starts the operation; its question is accepted and its dialog answers `path`. */
  run: (path: string | null) => Promise<boolean>;
  /** What the console line begins with. */
  prefix: string;
  title: string;
  done: string;
}

function operation(
  name: string,
  prefix: string,
  kind: keyof typeof WORDING,
  start: (path: string | null) => Promise<boolean>,
  { asks = false, dialog = true } = {},
): Operation {
  const run = (path: string | null) => {
    if (asks) void settle().then(() => core.questions.acceptConfirm());
    if (dialog) host.dialogAnswers.push(path);
    return start(path);
  };
  return { name, run, prefix, ...WORDING[kind] };
}

const OPEN = operation(
  'Open...',
  'Failed to load JSON:',
  'open',
  () => core.files.openTimetable(),
  {
    asks: true,
  },
);
const OPEN_RECENT = operation(
  'Open Recent',
  'Failed to load from path:',
  'open',
  (path) => core.files.openTimetableFromPath(path ?? ''),
  { asks: true, dialog: false },
);
// A Save writes to the document's own path, which the opened festival.json is.
const SAVE = operation('Save', 'Failed to save JSON:', 'save', () => core.files.saveTimetable(), {
  dialog: false,
});
const SAVE_AS = operation('Save As...', 'Failed to save JSON:', 'save', () =>
  core.files.saveTimetable(true),
);
const EXPORT = operation('Export CSV...', 'Failed to export CSV:', 'export', () =>
  core.csv.exportCsv(),
);
const IMPORT = operation(
  'Import CSV...',
  'Failed to import CSV:',
  'import',
  () => core.csv.importCsv(),
  { asks: true },
);

describe('a failed file operation tells the user which file and why', () => {
  test.each<{ operation: Operation; path: string; refused: HostOperation }>([
    { operation: OPEN, path: '/plans/festival.json', refused: 'loadTextFile' },
    { operation: OPEN_RECENT, path: '/plans/festival.json', refused: 'loadTextFile' },
    { operation: SAVE, path: '/plans/festival.json', refused: 'storeTextFile' },
    { operation: SAVE_AS, path: '/plans/copy.json', refused: 'storeTextFile' },
    { operation: EXPORT, path: '/plans/out.csv', refused: 'storeTextFile' },
    { operation: IMPORT, path: '/plans/in.csv', refused: 'loadTextFile' },
  ])('$operation.name refused by $refused', async ({ operation, path, refused }) => {
    const before = snapshot();
    host.fail(refused, DENIED(path));
    expect(await operation.run(path)).toBe(false);
    // The console keeps exactly its line.
    expect(errors.mock.calls).toEqual([[operation.prefix, DENIED(path)]]);
    const name = path.slice('/plans/'.length);
    expect(core.failures.getFailureNotice()).toEqual({
      title: operation.title,
      message: `${name} could not be ${operation.done}: ${DENIED(path)}.`,
    });
    expect(snapshot()).toEqual(before);
  });

  test.each<{ operation: Operation; refused: HostOperation }>([
    { operation: OPEN, refused: 'chooseFileToOpen' },
    { operation: SAVE_AS, refused: 'chooseFileToSave' },
    { operation: EXPORT, refused: 'chooseFileToSave' },
    { operation: IMPORT, refused: 'chooseFileToOpen' },
  ])('$operation.name whose dialog fails names no file', async ({ operation, refused }) => {
    host.fail(refused, 'the dialog service is not available');
    expect(await operation.run('/plans/never.json')).toBe(false);
    expect(errors.mock.calls).toEqual([[operation.prefix, 'the dialog service is not available']]);
    expect(core.failures.getFailureNotice()).toEqual({
      title: operation.title,
      message: `The file could not be ${operation.done}: the dialog service is not available.`,
    });
  });

  test.each([
    [
      'a document whose track order is a text',
      '{"tracks":[{"id":"a","name":"A","order":"1"}]}',
      'tracks[0].order should be a number, found the string "1".',
    ],
    ['a text that is not JSON', '{"days": [', expect.stringMatching(/JSON/)],
  ])('%s is refused with its reason and leaves the document as it was', async (_, text, reason) => {
    host.files.set('/plans/broken.json', new TextEncoder().encode(text));
    const before = snapshot();
    for (const operation of [OPEN, OPEN_RECENT]) {
      expect(await operation.run('/plans/broken.json')).toBe(false);
      const notice = core.failures.getFailureNotice();
      expect(notice?.title).toBe('Could Not Open File');
      expect(notice?.message.startsWith('broken.json could not be opened: ')).toBe(true);
      expect(notice?.message.slice('broken.json could not be opened: '.length)).toEqual(reason);
      expect(snapshot()).toEqual(before);
      core.failures.dismissFailure();
    }
  });

  test('a refused CSV import names the record and leaves the document as it was', async () => {
    host.files.set('/plans/in.csv', new TextEncoder().encode(`${HEADER}\nFri,Main,,A,900,10:00,`));
    const before = snapshot();
    expect(await IMPORT.run('/plans/in.csv')).toBe(false);
    expect(core.failures.getFailureNotice()).toEqual({
      title: 'Could Not Import CSV',
      message:
        'in.csv could not be imported: record 1: startTime should be a time text, found the number 900.',
    });
    expect(snapshot()).toEqual(before);
  });
});

describe('nothing is shown', () => {
  test.each([
    { operation: OPEN },
    { operation: SAVE_AS },
    { operation: EXPORT },
    { operation: IMPORT },
  ])('when the dialog of $operation.name is cancelled', async ({ operation }) => {
    expect(await operation.run(null)).toBe(false);
    expect(core.failures.getFailureNotice()).toBeNull();
    expect(errors).not.toHaveBeenCalled();
  });

  test.each([
    ['Open...', () => core.files.openTimetable()],
    ['Open Recent', () => core.files.openTimetableFromPath('/plans/festival.json')],
    ['Import CSV...', () => core.csv.importCsv()],
  ])('when the unsaved-changes question of %s is declined', async (_, run) => {
    const running = run();
    await settle();
    core.questions.cancelConfirm();
    expect(await running).toBe(false);
    expect(core.failures.getFailureNotice()).toBeNull();
  });

  test('when the operation succeeds', async () => {
    expect(await SAVE.run(null)).toBe(true);
    expect(await EXPORT.run('/plans/out.csv')).toBe(true);
    expect(await OPEN_RECENT.run('/plans/festival.json')).toBe(true);
    expect(core.failures.getFailureNotice()).toBeNull();
  });
});

describe('failures one after the other', () => {
  test('a later failure waits until the shown one is dismissed; the same one is not repeated', async () => {
    host.fail('storeTextFile', DENIED('/plans/festival.json'));
    await SAVE.run(null);
    await SAVE.run(null);
    await EXPORT.run('/plans/out.csv');
    expect(core.failures.getFailureNotice()?.title).toBe('Could Not Save File');
    core.failures.dismissFailure();
    expect(core.failures.getFailureNotice()?.title).toBe('Could Not Export CSV');
    core.failures.dismissFailure();
    expect(core.failures.getFailureNotice()).toBeNull();
  });
});

describe('failureNotice', () => {
  test.each([
    [
      'a reason without a full stop gets one',
      'No space left on device',
      'No space left on device.',
    ],
    ['a reason that ends a sentence keeps it', 'The disk is full.', 'The disk is full.'],
    ['an error is shown by its message', new Error('disk full'), 'disk full.'],
  ])('%s', (_, error, reason) => {
    expect(core.failures.failureNotice('save', '/plans/a.json', error).message).toBe(
      `a.json could not be saved: ${reason}`,
    );
  });

  test('an empty reason ends the message after the file', () => {
    expect(core.failures.failureNotice('export', 'D:\\plans\\out.csv', '')).toEqual({
      title: 'Could Not Export CSV',
      message: 'out.csv could not be exported.',
    });
  });
});
