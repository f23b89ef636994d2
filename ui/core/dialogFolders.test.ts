import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { folderOf, startFolder, suggestedPath } from './dialogFolders';
import { installFakeHost, type FakeHost } from './testing/fakeHost';

describe('the folder arithmetic', () => {
  test.each([
    ['/home/ana/plans/festival.json', '/home/ana/plans'],
    ['/festival.json', '/'],
    ['/home/ana/my plans/a.b.json', '/home/ana/my plans'],
  ])('folderOf(%j) is %j', (path, folder) => {
    expect(folderOf(path)).toBe(folder);
  });

  test.each([
    ['/plans/a.json', '/csv', '/plans'],
    ['/plans/a.json', undefined, '/plans'],
    [null, '/csv', '/csv'],
    [null, undefined, null],
  ])('a document at %j with the last folder %j starts in %j', (document, last, folder) => {
    expect(startFolder(document, last)).toBe(folder);
  });

  test.each([
    [null, 'timetable.json', 'timetable.json'],
    ['/plans', 'timetable.csv', '/plans/timetable.csv'],
    ['/', 'timetable.json', '/timetable.json'],
  ])('in %j the name %j is suggested as %j', (folder, name, path) => {
    expect(suggestedPath(folder, name)).toBe(path);
  });
});

describe('where the page starts its dialogs', () => {
  let host: FakeHost;
  let files: typeof import('./documentFiles');
  let csv: typeof import('./csv');

  beforeAll(() => import('./csv'), 60_000);

  beforeEach(async () => {
    vi.resetModules();
    host = installFakeHost();
    for (const folder of ['/plans', '/exports', '/other']) host.directories.add(folder);
    host.files.set('/plans/festival.json', new TextEncoder().encode('{}'));
    host.files.set('/exports/in.csv', new TextEncoder().encode('day,title,startTime,endTime\r\n'));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    files = await import('./documentFiles');
    csv = await import('./csv');
    await (await import('./appConfigStore.svelte')).initAppConfig();
  });

  afterEach(() => vi.restoreAllMocks());

  /** The starting folder or suggestion that the last dialog was given. */
  function lastDialogPath(): unknown {
    const call = host.calls.findLast((c) => c.operation.startsWith('chooseFile'));
    return (call?.args.options as { defaultPath?: string } | undefined)?.defaultPath;
  }

  type Step = [action: () => Promise<boolean>, answer: string, given: string | undefined];

  // Each step: what the user does, where the dialog is answered, and what it was given.
  const journey: [string, Step[]][] = [
    [
      'with nothing known, the host chooses (the home folder)',
      [
        [() => files.saveTimetable(true), '/plans/plan.json', 'timetable.json'],
        [() => files.newTimetable(), '', undefined],
        [() => csv.exportCsv(), '/exports/plan.csv', 'timetable.csv'],
      ],
    ],
    [
      'the opened document’s folder comes first, for its CSV too',
      [
        [() => csv.exportCsv(), '/exports/first.csv', 'timetable.csv'],
        [() => files.openTimetable(), '/plans/festival.json', undefined],
        [() => csv.exportCsv(), '/other/plan.csv', '/plans/timetable.csv'],
        [() => csv.importCsv(), '/exports/in.csv', '/plans'],
        [() => files.saveTimetable(true), '/other/copy.json', '/plans/timetable.json'],
      ],
    ],
    [
      'an untitled document starts each kind where that kind was last used',
      [
        [() => files.saveTimetable(true), '/plans/plan.json', 'timetable.json'],
        [() => csv.importCsv(), '/exports/in.csv', '/plans'],
        [() => csv.exportCsv(), '/other/out.csv', '/exports/timetable.csv'],
        [() => files.saveTimetable(), '/other/kept.json', '/plans/timetable.json'],
        [() => files.newTimetable(), '', undefined],
        [() => files.openTimetable(), '/plans/festival.json', '/other'],
        [() => files.newTimetable(), '', undefined],
        [() => csv.importCsv(), '/exports/in.csv', '/other'],
      ],
    ],
  ];

  test.each(journey)('%s', async (_, steps) => {
    for (const [action, answer, given] of steps) {
      const callsBefore = host.calls.length;
      if (answer) host.dialogAnswers.push(answer);
      expect(await action()).toBe(true);
      const asked = host.calls.slice(callsBefore).some((c) => c.operation.startsWith('chooseFile'));
      expect(asked ? lastDialogPath() : undefined).toBe(given);
    }
  });

  test('a dialog that was cancelled or a file that failed leaves the last folder as it was', async () => {
    host.dialogAnswers.push('/plans/plan.json');
    expect(await files.saveTimetable()).toBe(true);
    expect(await files.newTimetable()).toBe(true);
    host.dialogAnswers.push(null);
    expect(await files.openTimetable()).toBe(false);
    host.dialogAnswers.push('/other/missing.json');
    expect(await files.openTimetable()).toBe(false);
    host.dialogAnswers.push(null);
    expect(await files.openTimetable()).toBe(false);
    expect(lastDialogPath()).toBe('/plans');
  });
});
