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
let failures: typeof import('./failureNotice.svelte');
let files: typeof import('./documentFiles');
let csv: typeof import('./csv');
let store: typeof import('./timetableStore.svelte');
let settings: typeof import('./appConfigStore.svelte');
let questions: typeof import('./confirmStore.svelte');

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeAll(() => import('./csv'), 60_000);

beforeEach(async () => {
  vi.resetModules();
  host = installFakeHost();
  host.directories.add('/plans');
  host.files.set('/plans/festival.json', FESTIVAL);
  host.files.set('/plans/in.csv', new TextEncoder().encode(`${HEADER}\nFri,Main,,A,9:00,10:00,`));
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  failures = await import('./failureNotice.svelte');
  files = await import('./documentFiles');
  csv = await import('./csv');
  store = await import('./timetableStore.svelte');
  settings = await import('./appConfigStore.svelte');
  questions = await import('./confirmStore.svelte');
  await settings.initAppConfig();
  // Every case starts from an opened document with a change of its own.
  await files.openTimetableFromPath('/plans/festival.json');
  store.addDay('Sunday');
});

afterEach(() => vi.restoreAllMocks());

function snapshot() {
  return {
    document: files.toDocument(),
    path: store.getCurrentFilePath(),
    unsaved: store.hasUnsavedChanges(),
    recent: settings.getRecentProjects(),
  };
}

/** Answers the next question with its confirm button once it is asked. */
function acceptNextQuestion(): void {
  void settle().then(() => questions.acceptConfirm());
}

interface Operation {
  name: string;
  /** Starts the operation, answering its question and its dialog with `path`. */
  run: (path: string | null) => Promise<boolean>;
  /** What the console line begins with. */
  prefix: string;
  title: string;
  done: string;
}

function dialogAnswering(path: string | null): void {
  host.dialogAnswers.push(path);
}

const OPEN: Operation = {
  name: 'Open...',
  run: (path) => {
    acceptNextQuestion();
    dialogAnswering(path);
    return files.openTimetable();
  },
  prefix: 'Failed to load JSON:',
  title: 'Could Not Open File',
  done: 'opened',
};
const OPEN_RECENT: Operation = {
  name: 'Open Recent',
  run: (path) => {
    acceptNextQuestion();
    return files.openTimetableFromPath(path ?? '');
  },
  prefix: 'Failed to load from path:',
  title: 'Could Not Open File',
  done: 'opened',
};
const SAVE: Operation = {
  name: 'Save',
  // A Save writes to the document's own path, which the opened festival.json is.
  run: () => files.saveTimetable(),
  prefix: 'Failed to save JSON:',
  title: 'Could Not Save File',
  done: 'saved',
};
const SAVE_AS: Operation = {
  name: 'Save As...',
  run: (path) => {
    dialogAnswering(path);
    return files.saveTimetable(true);
  },
  prefix: 'Failed to save JSON:',
  title: 'Could Not Save File',
  done: 'saved',
};
const EXPORT: Operation = {
  name: 'Export CSV...',
  run: (path) => {
    dialogAnswering(path);
    return csv.exportCsv();
  },
  prefix: 'Failed to export CSV:',
  title: 'Could Not Export CSV',
  done: 'exported',
};
const IMPORT: Operation = {
  name: 'Import CSV...',
  run: (path) => {
    acceptNextQuestion();
    dialogAnswering(path);
    return csv.importCsv();
  },
  prefix: 'Failed to import CSV:',
  title: 'Could Not Import CSV',
  done: 'imported',
};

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
    expect(failures.getFailureNotice()).toEqual({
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
    expect(failures.getFailureNotice()).toEqual({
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
      const notice = failures.getFailureNotice();
      expect(notice?.title).toBe('Could Not Open File');
      expect(notice?.message.startsWith('broken.json could not be opened: ')).toBe(true);
      expect(notice?.message.slice('broken.json could not be opened: '.length)).toEqual(reason);
      expect(snapshot()).toEqual(before);
      failures.dismissFailure();
    }
  });

  test('a refused CSV import names the record and leaves the document as it was', async () => {
    host.files.set('/plans/in.csv', new TextEncoder().encode(`${HEADER}\nFri,Main,,A,900,10:00,`));
    const before = snapshot();
    expect(await IMPORT.run('/plans/in.csv')).toBe(false);
    expect(failures.getFailureNotice()).toEqual({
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
    expect(failures.getFailureNotice()).toBeNull();
    expect(errors).not.toHaveBeenCalled();
  });

  test.each([
    ['Open...', () => files.openTimetable()],
    ['Open Recent', () => files.openTimetableFromPath('/plans/festival.json')],
    ['Import CSV...', () => csv.importCsv()],
  ])('when the unsaved-changes question of %s is declined', async (_, run) => {
    const running = run();
    await settle();
    questions.cancelConfirm();
    expect(await running).toBe(false);
    expect(failures.getFailureNotice()).toBeNull();
  });

  test('when the operation succeeds', async () => {
    expect(await SAVE.run(null)).toBe(true);
    expect(await EXPORT.run('/plans/out.csv')).toBe(true);
    expect(await OPEN_RECENT.run('/plans/festival.json')).toBe(true);
    expect(failures.getFailureNotice()).toBeNull();
  });
});

describe('failures one after the other', () => {
  test('a later failure waits until the shown one is dismissed; the same one is not repeated', async () => {
    host.fail('storeTextFile', DENIED('/plans/festival.json'));
    await SAVE.run(null);
    await SAVE.run(null);
    await EXPORT.run('/plans/out.csv');
    expect(failures.getFailureNotice()?.title).toBe('Could Not Save File');
    failures.dismissFailure();
    expect(failures.getFailureNotice()?.title).toBe('Could Not Export CSV');
    failures.dismissFailure();
    expect(failures.getFailureNotice()).toBeNull();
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
    expect(failures.failureNotice('save', '/plans/a.json', error).message).toBe(
      `a.json could not be saved: ${reason}`,
    );
  });

  test('an empty reason ends the message after the file', () => {
    expect(failures.failureNotice('export', 'D:\\plans\\out.csv', '')).toEqual({
      title: 'Could Not Export CSV',
      message: 'out.csv could not be exported.',
    });
  });
});
