import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { afterEach, beforeEach, describe, expect, test, vi, type MockInstance } from 'vitest';
import { formatCsv, parseCsv, parseCsvTime, readCsvFile } from './csv';
import { installFakeHost, type FakeHost } from './testing/fakeHost';
import type { BlockFields } from './timetableTypes';

let warnings: MockInstance<typeof console.warn>;

beforeEach(() => {
  warnings = vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => vi.restoreAllMocks());

/** The problem codes that the reader logged. */
function problems(): string[] {
  return warnings.mock.calls
    .filter(([prefix]) => prefix === 'CSV parse warnings:')
    .flatMap(([, list]) => (list as { code: string }[]).map((problem) => problem.code));
}

describe('parseCsvTime', () => {
  test.each([
    ['9:05', 545],
    ['9:', 540],
    ['25:00', 1500],
    ['7:30:15', 450],
    ['-1:30', -30],
    [' 9 : 30 ', 570],
    [':15', 15],
    ['9:xx', 540],
    ['1.5:0', 90],
    ['00:00', 0],
  ])('%j gives %d minutes', (cell, minutes) => {
    expect(parseCsvTime(cell)).toBe(minutes);
  });

  test.each([
    ['06:00:00 PM', 1080],
    ['12:00:00 PM', 720],
    ['12:30 pm', 750],
    ['12:00:00 AM', 0],
    ['12:15 a.m.', 15],
    ['01:15:00 AM', 75],
    ['11:59:59 PM', 1439],
    ['6:00PM', 1080],
    ['6 P.M.', 1080],
    ['9:30 a.m. ', 570],
    ['13:00 PM', 780],
    ['0:30 AM', 30],
  ])('%j on the 12-hour clock gives %d minutes', (cell, minutes) => {
    expect(parseCsvTime(cell)).toBe(minutes);
  });

  test.each([['noon'], ['0x10:00'], ['Infinity'], ['PM'], ['x:00 AM']])(
    '%j spells no number of hours',
    (cell) => {
      expect(parseCsvTime(cell)).toBeNaN();
    },
  );
});

describe('the reader', () => {
  test.each([
    ['LF', 'day,title\nDay 1,Talk\nDay 2,Walk'],
    ['CR LF', 'day,title\r\nDay 1,Talk\r\nDay 2,Walk\r\n'],
    ['CR', 'day,title\rDay 1,Talk\rDay 2,Walk'],
    ['semicolons', 'day;title\r\nDay 1;Talk\r\nDay 2;Walk'],
    ['tabs', 'day\ttitle\nDay 1\tTalk\nDay 2\tWalk'],
    ['vertical bars', 'day|title\nDay 1|Talk\nDay 2|Walk'],
    ['empty lines between records', '\nday,title\n\nDay 1,Talk\n\n\nDay 2,Walk\n\n'],
  ])('guesses the separator and delimiter of a file with %s', (_, text) => {
    expect(parseCsv(text)).toEqual([
      { day: 'Day 1', title: 'Talk' },
      { day: 'Day 2', title: 'Walk' },
    ]);
    expect(problems()).toEqual([]);
  });

  test.each([
    ['CR LF, LF and CR', 'day,status\r\nDay 1,confirmed\nDay 2,planned\rDay 3,warning'],
    ['LF, then CR LF', 'day,status\nDay 1,confirmed\r\nDay 2,planned\r\nDay 3,warning\r\n'],
    ['CR, then LF', 'day,status\rDay 1,confirmed\rDay 2,planned\nDay 3,warning\n'],
    ['a cut just after a CR', 'day,status\r\nDay 1,confirmed\r\nDay 2,planned\r\nDay 3,warning\r'],
    [
      'CR LF and a closing quote',
      'day,status\r\n"Day 1",confirmed\r"Day 2","planned"  \nDay 3,warning',
    ],
  ])('reads one record per line of a file that mixes %s', (_, text) => {
    expect(parseCsv(text)).toEqual([
      { day: 'Day 1', status: 'confirmed' },
      { day: 'Day 2', status: 'planned' },
      { day: 'Day 3', status: 'warning' },
    ]);
    expect(problems()).toEqual([]);
  });

  test.each([
    ['CR LF inside, LF outside', 'title,meta\n"a\r\nb",x\r\n"c\rd",y\n', ['a\r\nb', 'c\rd']],
    [
      'doubled quotes and a delimiter inside',
      'title,meta\r"a"",\r\n""b",x\n"c",y',
      ['a",\r\n"b', 'c'],
    ],
    ['semicolons as delimiters', 'title;meta\r"a\nb";x\r\n"c\r";y', ['a\nb', 'c\r']],
  ])('keeps the line breaks inside quoted fields of a mixed file: %s', (_, text, titles) => {
    expect(parseCsv(text).map((row) => row.title)).toEqual(titles);
  });

  test('a quote inside an unquoted field opens no quoted field', () => {
    expect(parseCsv('title,meta\r\n12" pizza,x\nTalk,y\rWalk,"z"')).toEqual([
      { title: '12" pizza', meta: 'x' },
      { title: 'Talk', meta: 'y' },
      { title: 'Walk', meta: 'z' },
    ]);
  });

  test.each([
    ['a semicolon', 'sep=;\r\nday;title\r\nDay 1;Talk, live', 'Talk, live'],
    ['a comma after a byte-order mark', '\ufeffsep=,\nday,title\nDay 1,Talk;x', 'Talk;x'],
    ['a colon, which is no guessed delimiter', 'sep=:\rday:title\rDay 1:Talk', 'Talk'],
    ['a tab in a mixed file', 'sep=\t\r\nday\ttitle\nDay 1\t"a\r\nb"\r', 'a\r\nb'],
  ])('a first line "sep=" names %s as the delimiter and is no header', (_, text, title) => {
    expect(parseCsv(text)).toEqual([{ day: 'Day 1', title }]);
    expect(problems()).toEqual([]);
  });

  test('a "sep=" line that is not the first line is read as any other line', () => {
    expect(parseCsv('day,title\nsep=;,x')).toEqual([{ day: 'sep=;', title: 'x' }]);
  });

  test('a record separator inside quotes does not count for the guess', () => {
    const text = 'title,meta\n"a\r\nb\r\nc",x\n"d",y';
    expect(parseCsv(text)).toEqual([
      { title: 'a\r\nb\r\nc', meta: 'x' },
      { title: 'd', meta: 'y' },
    ]);
  });

  test.each([
    ['true', true],
    ['TRUE', true],
    ['True', 'True'],
    ['false', false],
    ['FALSE', false],
    ['007', 7],
    [' 42 ', 42],
    ['-0', -0],
    ['.5', 0.5],
    ['1e3', 1000],
    ['+5', '+5'],
    ['9007199254740991', 9007199254740991],
    ['9007199254740992', '9007199254740992'],
    ['09:00', '09:00'],
    ['2024-05-01', '2024-05-01'],
    ['2024-05-01T09:00', '2024-05-01T09:00'],
    ['2024-19-39T10:00Z', '2024-19-39T10:00Z'],
    ['2024-02-30T10:00Z', '2024-02-30T10:00Z'],
    ['2023-02-29T10:00Z', '2023-02-29T10:00Z'],
    ['2024-01-01T24:00Z', '2024-01-01T24:00Z'],
    ['2024-01-01T10:00+24:00', '2024-01-01T10:00+24:00'],
    ['', null],
    [' x ', ' x '],
  ])('types the cell %j as %j', (cell, value) => {
    const [row] = parseCsv(`c,d\n${cell},x`);
    expect(row?.c).toStrictEqual(value);
  });

  test.each([
    ['2024-05-01T09:00:30.5+02:00', '2024-05-01T07:00:30.500Z'],
    ['2024-05-01T09:00-01:30', '2024-05-01T10:30:00.000Z'],
    ['2024-02-29T23:59:59.9999Z', '2024-02-29T23:59:59.999Z'],
    ['0099-12-31T00:00Z', '0099-12-31T00:00:00.000Z'],
  ])('types the existing date and time %j as a date value', (cell, moment) => {
    const [row] = parseCsv(`c,d\n${cell},x`);
    expect(row?.c).toBeInstanceOf(Date);
    expect((row?.c as Date).toISOString()).toBe(moment);
  });

  test('takes the header as it stands and renames repeated names', () => {
    const [row] = parseCsv(' Day ,a,a_1,a,true\n1,2,3,4,5');
    expect(row).toEqual({ ' Day ': 1, a: 2, a_1: 3, a_2: 4, true: 5 });
    expect(warnings).toHaveBeenCalledWith('Duplicate headers found and renamed.');
  });

  test('after a leading empty line repeated names stay, the later column giving the cell', () => {
    expect(parseCsv('\na,a\n1,2')).toEqual([{ a: 2 }]);
  });

  test('keeps cells beyond the header apart and leaves missing ones out, noting both', () => {
    const rows = parseCsv('a,b\n1,2,3\n4');
    expect(rows).toEqual([{ a: 1, b: 2, __parsed_extra: [3] }, { a: 4 }]);
    expect(problems()).toEqual(['TooManyFields', 'TooFewFields']);
  });

  test('a line of delimiters or of spaces is a record, not an empty line', () => {
    expect(parseCsv('a,b\n,\n  ,x')).toEqual([
      { a: null, b: null },
      { a: '  ', b: 'x' },
    ]);
  });

  test.each([
    ['doubled quotes', 'a,b\n"say ""hi""",x', 'say "hi"', []],
    ['a line break', 'a,b\n"one\ntwo",x', 'one\ntwo', []],
    ['a delimiter', 'a,b\n"x, y",x', 'x, y', []],
    ['a quote inside, kept', 'a,b\n"x"y",x', 'x"y', ['InvalidQuotes']],
    ['no closing quote', 'a,b\n"open,x\nmore', 'open,x\nmore', ['MissingQuotes']],
  ])('reads a quoted field with %s', (_, text, cell, codes) => {
    expect(parseCsv(text)[0]?.a).toBe(cell);
    expect(problems()).toEqual(expect.arrayContaining(codes));
  });

  test('an empty text gives no records and notes that no delimiter was found', () => {
    expect(parseCsv('')).toEqual([]);
    expect(problems()).toEqual(['UndetectableDelimiter']);
  });

  test('drops a byte-order mark in the bytes and one more in the text', async () => {
    const host = installFakeHost();
    const text = new TextEncoder().encode('\ufeff\ufeffday,title\nDay 1,Talk');
    host.files.set('/in.csv', text);
    expect(await readCsvFile('/in.csv')).toEqual([{ day: 'Day 1', title: 'Talk' }]);
  });
});

describe('the writer', () => {
  test('writes no bytes for no rows', () => {
    expect(formatCsv([])).toBe('');
  });

  test('writes the header of the first row, CR LF between lines and none after the last', () => {
    const text = formatCsv([
      { b: 'x', a: 1 },
      { a: 2, b: 'y', c: 'ignored' },
    ]);
    expect(text).toBe('b,a\r\nx,1\r\ny,2');
  });

  test.each([
    ['a comma', 'a,b', '"a,b"'],
    ['a double quote', 'say "hi"', '"say ""hi"""'],
    ['an LF', 'a\nb', '"a\nb"'],
    ['a CR', 'a\rb', '"a\rb"'],
    ['a byte-order mark', '\ufeffa', '"\ufeffa"'],
    ['a leading space', ' a', '" a"'],
    ['a trailing space', 'a ', '"a "'],
    ['a tab', 'a\tb', 'a\tb'],
    ['a semicolon', 'a;b', 'a;b'],
    ['a leading equals sign', '=SUM(A1)', '=SUM(A1)'],
    ['a leading plus, minus or at sign', '+1-2@3', '+1-2@3'],
  ])('writes a text with %s as %s', (_, value, field) => {
    expect(formatCsv([{ v: value }])).toBe(`v\r\n${field}`);
  });

  test.each([
    ['null', null, ''],
    ['an absent value', undefined, ''],
    ['true', true, 'true'],
    ['a number', 0.1, '0.1'],
    ['a date value', new Date(Date.UTC(2024, 4, 1, 9)), '2024-05-01T09:00:00.000Z'],
  ])('writes %s as %j', (_, value, field) => {
    expect(formatCsv([{ v: value }])).toBe(`v\r\n${field}`);
  });
});

describe('export and import', () => {
  let host: FakeHost;
  let errors: MockInstance<typeof console.error>;
  let csv: typeof import('./csv');
  let store: typeof import('./timetableStore.svelte');
  let files: typeof import('./documentFiles');
  let settings: typeof import('./appConfigStore.svelte');
  let questions: typeof import('./confirmStore.svelte');

  const HEADER = 'day,trackName,meta,title,startTime,endTime,status';
  const fixture = (name: string) => readFileSync(new URL(`./fixtures/${name}`, import.meta.url));
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  beforeEach(async () => {
    vi.resetModules();
    host = installFakeHost();
    host.directories.add('/plans');
    errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    csv = await import('./csv');
    store = await import('./timetableStore.svelte');
    files = await import('./documentFiles');
    settings = await import('./appConfigStore.svelte');
    questions = await import('./confirmStore.svelte');
    await settings.initAppConfig();
  });

  function state() {
    return {
      document: files.toDocument(),
      path: store.getCurrentFilePath(),
      unsaved: store.hasUnsavedChanges(),
      recent: settings.getRecentProjects(),
    };
  }

  function addBlocks(
    ...blocks: [track: string, title: string, start: number, end: number, day?: string][]
  ) {
    for (const [trackName, title, startMinutes, endMinutes, day = 'Day 1'] of blocks) {
      const track =
        store.getTracks().find((t) => t.name === trackName) ?? store.addTrack(trackName);
      store.addDay(day);
      store.setCurrentDay(day);
      store.addBlock({ trackId: track.id, title, startMinutes, endMinutes, status: 'planned' });
    }
  }

  async function exported(): Promise<string[]> {
    host.dialogAnswers.push('/plans/out.csv');
    expect(await csv.exportCsv()).toBe(true);
    return (host.text('/plans/out.csv') ?? '').split('\r\n');
  }

  async function imported(text: string | Uint8Array): Promise<boolean> {
    const bytes = typeof text === 'string' ? new TextEncoder().encode(text) : text;
    host.files.set('/plans/in.csv', bytes);
    host.dialogAnswers.push('/plans/in.csv');
    return csv.importCsv();
  }

  test('a document without blocks exports as a file of zero bytes', async () => {
    host.dialogAnswers.push('/plans/out.csv');
    expect(await csv.exportCsv()).toBe(true);
    expect(host.files.get('/plans/out.csv')).toEqual(new Uint8Array());
    expect(host.calls.find((call) => call.operation === 'chooseFileToSave')?.args).toEqual({
      options: {
        title: 'Export to CSV',
        defaultPath: 'timetable.csv',
        filters: [{ name: 'CSV', extensions: ['csv'] }],
      },
    });
  });

  test('a block without meta or status gives a line that ends with a comma', async () => {
    addBlocks(['Main', 'Talk', 540, 600]);
    store.updateBlock(store.getAllBlocks()[0]!.id, { status: undefined });
    expect(await exported()).toEqual([HEADER, 'Day 1,Main,,Talk,09:00,10:00,']);
  });

  test('overlapping blocks of one track on one day export as conflicts, on other days not', async () => {
    addBlocks(
      ['Main', 'A', 600, 700],
      ['Main', 'B', 650, 750],
      ['Main', 'C', 750, 800],
      ['Side', 'D', 600, 700],
      ['Main', 'E', 600, 700, 'Day 2'],
    );
    expect(await exported()).toEqual([
      HEADER,
      'Day 1,Main,,A,10:00,11:40,conflict',
      'Day 1,Main,,B,10:50,12:30,conflict',
      'Day 1,Main,,C,12:30,13:20,planned',
      'Day 1,Side,,D,10:00,11:40,planned',
      'Day 2,Main,,E,10:00,11:40,planned',
    ]);
  });

  test('a block whose track is gone exports as "Unknown"; quoting follows the writer', async () => {
    addBlocks(['Main', 'Talk, "live"\nnow', 600, 660], ['Main', '\tsemi;colon ', 700, 760]);
    store.updateBlock(store.getAllBlocks()[0]!.id, { trackId: 'no-such-track' });
    expect(await exported()).toEqual([
      HEADER,
      'Day 1,Unknown,,"Talk, ""live""\nnow",10:00,11:00,planned',
      'Day 1,Main,,"\tsemi;colon ",11:40,12:40,planned',
    ]);
  });

  test.each([
    ['before midnight', 1080, 1170, '18:00', '19:30'],
    ['up to midnight', 1380, 1440, '23:00', '24:00'],
    ['across midnight', 1380, 1530, '23:00', '25:30'],
    ['wholly after midnight', 1560, 1620, '26:00', '27:00'],
    ['from midnight on', 1440, 1500, '24:00', '25:00'],
    ['of no length', 600, 600, '10:00', '10:00'],
  ])(
    'a block %s (%d to %d) exports as %s to %s and imports at the same minutes',
    async (_case, start, end, startTime, endTime) => {
      addBlocks(['Main', 'Late', start, end]);
      const lines = await exported();
      expect(lines[1]).toBe(`Day 1,Main,,Late,${startTime},${endTime},planned`);
      void settle().then(questions.acceptConfirm);
      expect(await imported(lines.join('\r\n'))).toBe(true);
      expect(store.getAllBlocks()[0]).toMatchObject({ startMinutes: start, endMinutes: end });
    },
  );

  // Files written before hours counted on past midnight hold every time modulo 24.
  test.each([
    ['23:00', '01:30', 1380, 1530],
    ['23:30', '01:15', 1410, 1515],
    ['23:00', '00:00', 1380, 1440],
    ['00:30', '01:30', 30, 90],
  ])(
    'an earlier file with the times %s to %s imports at %d to %d',
    async (startTime, endTime, start, end) => {
      expect(await imported(`${HEADER}\r\nDay 1,Main,,Late,${startTime},${endTime},planned`)).toBe(
        true,
      );
      expect(store.getAllBlocks()[0]).toMatchObject({ startMinutes: start, endMinutes: end });
    },
  );

  test('a two-day document survives export and import, except ids, empty tracks and days', async () => {
    addBlocks(
      ['Main', 'Doors', 600, 660, 'Friday'],
      ['Tent', 'Workshop', 700, 760, 'Friday'],
      ['Main', 'Headline', 1200, 1320, 'Saturday'],
    );
    store.addTrack('Unused');
    store.addDay('Sunday');
    const [doors, , headline] = store.getAllBlocks();
    store.updateBlock(doors!.id, { status: 'confirmed', meta: 'early' });
    store.updateBlock(headline!.id, { status: 'warning' });
    const before = store.getAllBlocks();
    store.openBlockEditor(doors!.id);
    store.setDefaultBlockDuration(30);
    await exported();
    questions.resetConfirm();
    void settle().then(questions.acceptConfirm);
    expect(await imported(host.files.get('/plans/out.csv')!)).toBe(true);

    const tracks = store.getTracks();
    expect(tracks.map((t) => [t.name, t.order])).toEqual([
      ['Main', 0],
      ['Tent', 1],
    ]);
    const trackName = (id: string) => store.getTracks().find((t) => t.id === id)?.name;
    const shape = (blocks: readonly import('./timetableTypes').Block[], name: typeof trackName) =>
      blocks.map(({ id: _id, trackId, ...rest }) => ({ track: name(trackId), ...rest }));
    const oldTrackName = (id: string) => (id === before[1]!.trackId ? 'Tent' : 'Main');
    expect(shape(store.getAllBlocks(), trackName)).toEqual(shape(before, oldTrackName));
    expect(store.getAllBlocks().every((b, i) => b.id !== before[i]!.id)).toBe(true);
    expect(store.getDays()).toEqual(['Friday', 'Saturday']);
    expect(store.getCurrentDay()).toBe('Friday');
    // The default hours, widened to hold the doors at 10:00.
    expect(store.getConfig()).toEqual({
      startHour: 10,
      endHour: 24,
      timeResolution: 15,
      pixelsPerHour: 80,
    });
    expect(store.getCurrentFilePath()).toBeNull();
    expect(store.hasUnsavedChanges()).toBe(false);
    expect(store.getEditingBlockId()).toBe(doors!.id);
    expect(store.getDefaultBlockDuration()).toBe(30);
    expect(settings.getRecentProjects()).toEqual([]);
  });

  test('export changes nothing: path, saved state and recent list stay', async () => {
    host.files.set('/plans/a.json', new TextEncoder().encode('{}'));
    await files.openTimetableFromPath('/plans/a.json');
    addBlocks(['Main', 'A', 600, 660]);
    const before = state();
    await exported();
    expect(state()).toEqual(before);
  });

  test.each([
    ['the dialog', 'chooseFileToSave'],
    ['the write', 'storeTextFile'],
  ] as const)('when %s fails the export logs and completes with false', async (_, op) => {
    host.fail(op, `${op} failed`);
    host.dialogAnswers.push('/plans/out.csv');
    expect(await csv.exportCsv()).toBe(false);
    expect(errors).toHaveBeenCalledWith('Failed to export CSV:', `${op} failed`);
  });

  test('a cancelled export dialog completes with false and writes nothing', async () => {
    host.dialogAnswers.push(null);
    expect(await csv.exportCsv()).toBe(false);
    expect(host.operations()).not.toContain('storeTextFile');
    expect(errors).not.toHaveBeenCalled();
  });

  test.each([['program.csv'], ['program.semicolon.csv'], ['program.tab.csv']])(
    '%s imports as the same document',
    async (name) => {
      expect(await imported(fixture(name))).toBe(true);
      expect(host.calls.find((call) => call.operation === 'chooseFileToOpen')?.args).toEqual({
        options: {
          title: 'Import from CSV',
          multiple: false,
          filters: [{ name: 'CSV', extensions: ['csv'] }],
        },
      });
      const [main, tent] = store.getTracks();
      expect(store.getTracks()).toEqual([
        { id: expect.any(String), name: 'Main Stage', order: 0 },
        { id: expect.any(String), name: 'Tent B', order: 1 },
      ]);
      expect(store.getAllBlocks()).toEqual([
        {
          id: expect.any(String),
          trackId: main!.id,
          title: 'Doors',
          startMinutes: 600,
          endMinutes: 660,
          status: 'confirmed',
          day: 'Friday',
        },
        {
          id: expect.any(String),
          trackId: tent!.id,
          title: 'Workshop',
          startMinutes: 750,
          endMinutes: 800,
          status: 'planned',
          meta: 'bring cables',
          day: 'Friday',
        },
        {
          id: expect.any(String),
          trackId: main!.id,
          title: 'Late set',
          startMinutes: 1380,
          endMinutes: 1530,
          status: 'warning',
          day: 'Saturday',
        },
      ]);
      expect(store.getDays()).toEqual(['Friday', 'Saturday']);
    },
  );

  /** The blocks of the store with their tracks' names in place of the ids. */
  function blocksByTrackName() {
    const names = new Map(store.getTracks().map((track) => [track.id, track.name]));
    return store.getAllBlocks().map(({ id: _id, trackId, ...block }) => ({
      track: names.get(trackId),
      ...block,
    }));
  }

  test.each([
    ['excel.windows-1252.csv', 'Windows-1252, after a line "sep=;"'],
    ['excel.unicode.csv', 'UTF-16LE, separated by tabs'],
    ['libreoffice.windows-1252.csv', 'Windows-1252'],
    ['libreoffice.utf-16.csv', 'UTF-16LE, separated by tabs'],
  ])('%s, written in %s, imports with its accents', async (name) => {
    expect(await imported(fixture(name))).toBe(true);
    expect(blocksByTrackName()).toStrictEqual([
      {
        track: 'Café Ñandú',
        title: 'Crème brûlée',
        startMinutes: 1080,
        endMinutes: 1170,
        status: 'confirmed',
        meta: '“Zelt” – 5 €',
        day: 'Friday',
      },
      {
        track: 'Bühne Süd',
        title: 'Œuvre™ š',
        startMinutes: 1380,
        endMinutes: 1530,
        status: 'warning',
        day: 'Saturday',
      },
    ]);
    expect(problems()).toEqual([]);
    expect(errors).not.toHaveBeenCalled();
  });

  test('a file that is not UTF-8 is read as Windows-1252 and that is noted', async () => {
    expect(await imported(fixture('excel.windows-1252.csv'))).toBe(true);
    expect(warnings).toHaveBeenCalledWith(
      'Read as Windows-1252, not being UTF-8:',
      '/plans/in.csv',
    );
    warnings.mockClear();
    expect(await imported(fixture('program.csv'))).toBe(true);
    expect(warnings).not.toHaveBeenCalled();
  });

  // A document with blocks before, across, up to and wholly after midnight, as a spreadsheet
  // would see it: LibreOffice Calc reads "26:00" as a duration and writes it as "26:00:00".
  const NIGHT = (
    [
      { track: 'Main', title: 'Doors', startMinutes: 1080, endMinutes: 1170, status: 'confirmed' },
      {
        track: 'Main',
        title: 'Late set',
        startMinutes: 1380,
        endMinutes: 1530,
        status: 'warning',
        meta: 'Two\nlines',
      },
      {
        track: 'Tent',
        title: 'Night owls',
        startMinutes: 1560,
        endMinutes: 1620,
        status: 'planned',
        meta: 'Für Nachtschwärmer',
      },
      {
        track: 'Tent',
        title: 'Sunrise',
        startMinutes: 1440,
        endMinutes: 1500,
        status: 'planned',
        day: 'Saturday',
      },
    ] as (Omit<BlockFields, 'trackId'> & { track: string; day?: string })[]
  ).map(({ day = 'Friday', ...block }) => ({ ...block, day }));

  function addNight() {
    for (const { track: name, day, ...fields } of NIGHT) {
      const track = store.getTracks().find((t) => t.name === name) ?? store.addTrack(name);
      store.addDay(day);
      store.setCurrentDay(day);
      store.addBlock({ trackId: track.id, ...fields });
    }
  }

  const nightBlocks = () => NIGHT.map(({ meta, ...block }) => (meta ? { ...block, meta } : block));

  test('blocks around midnight come back from a file that LibreOffice Calc saved', async () => {
    expect(await imported(fixture('libreoffice.midnight.csv'))).toBe(true);
    expect(blocksByTrackName()).toEqual(nightBlocks());
  });

  test('blocks around midnight survive an export that LibreOffice Calc opens and saves', async (context) => {
    const soffice = spawnSync('soffice', ['--version'], { encoding: 'utf8' });
    if (soffice.error) context.skip('LibreOffice (soffice) is not installed');
    addNight();
    const [header, ...lines] = await exported();
    const folder = mkdtempSync(join(tmpdir(), 'dayloom-calc-'));
    try {
      mkdirSync(join(folder, 'out'));
      writeFileSync(join(folder, 'night.csv'), host.files.get('/plans/out.csv')!);
      const converted = spawnSync(
        'soffice',
        [
          // A profile of its own, so that other runs of LibreOffice neither block nor see it.
          `-env:UserInstallation=${pathToFileURL(join(folder, 'profile')).href}`,
          '--headless',
          '--infilter=CSV:44,34,76,1,,1033,false,true',
          '--convert-to',
          'csv',
          '--outdir',
          join(folder, 'out'),
          join(folder, 'night.csv'),
        ],
        { encoding: 'utf8', timeout: 240_000 },
      );
      expect(converted.status, converted.stderr).toBe(0);
      const saved = readFileSync(join(folder, 'out', 'night.csv'));
      // Calc writes the hours past midnight as durations.
      expect(saved.toString()).toContain('26:00:00,27:00:00');
      void settle().then(questions.acceptConfirm);
      expect(await imported(saved)).toBe(true);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
    expect([header, lines.length]).toEqual([HEADER, NIGHT.length]);
    expect(blocksByTrackName()).toEqual(nightBlocks());
  }, 300_000);

  test('a file that begins with a byte-order mark imports like the same file without it', async () => {
    await imported(fixture('program.csv'));
    const plain = files.toDocument();
    await imported(new Uint8Array([0xef, 0xbb, 0xbf, ...fixture('program.csv')]));
    const strip = (doc: typeof plain) => JSON.stringify(doc).replace(/"[0-9a-f-]{36}"/g, '"id"');
    expect(strip(files.toDocument())).toBe(strip(plain));
  });

  test.each([
    ['only the header line', HEADER, []],
    ['nothing', '', ['UndetectableDelimiter']],
  ])('a file holding %s imports as an empty document on "Day 1"', async (_, text, codes) => {
    expect(await imported(text)).toBe(true);
    expect(store.getTracks()).toEqual([]);
    expect(store.getAllBlocks()).toEqual([]);
    expect(store.getDays()).toEqual(['Day 1']);
    expect(store.getCurrentDay()).toBe('Day 1');
    expect(problems()).toEqual(codes);
  });

  test('cells without a usable value fall back: tracks by position, "Day 1", no status or meta', async () => {
    const text = [
      HEADER,
      'Fri,Main,,A,9:00,10:00,planned',
      'Fri,,0,B,9:00,10:00,false',
      ',Main,,C,9:00,10:00,',
      '0,Side,,D,9:00,10:00,conflict',
      'FALSE,0.0,,E,9:00,10:00,',
    ].join('\n');
    expect(await imported(text)).toBe(true);
    expect(store.getTracks().map((t) => t.name)).toEqual(['Main', 'Track 2', 'Side', 'Track 5']);
    expect(store.getDays()).toEqual(['Fri', 'Day 1']);
    const blocks = store.getAllBlocks();
    expect(blocks.map((b) => b.day)).toEqual(['Fri', 'Fri', 'Day 1', 'Day 1', 'Day 1']);
    expect(blocks.map((b) => b.status)).toEqual([
      'planned',
      undefined,
      undefined,
      'conflict',
      undefined,
    ]);
    expect(blocks.every((b) => !('meta' in b))).toBe(true);
    expect(Object.keys(blocks[1]!)).toEqual([
      'id',
      'trackId',
      'title',
      'startMinutes',
      'endMinutes',
      'day',
    ]);
  });

  test('typed cells enter the document as texts', async () => {
    const when = '2024-05-01T09:00:00Z';
    const text = [
      'day,trackName,meta,title,startTime,endTime',
      `${when},007,1.50,TRUE,9:00,10:00`,
      `${when},007,x,,9:00,10:00`,
    ].join('\n');
    expect(await imported(text)).toBe(true);
    expect(store.getTracks().map((t) => t.name)).toEqual(['7']);
    expect(store.getDays()).toEqual(['2024-05-01T09:00:00.000Z']);
    expect(store.getAllBlocks().map((b) => [b.title, b.meta])).toEqual([
      ['true', '1.5'],
      ['', 'x'],
    ]);
  });

  test('cells of the date form that name no date are texts as they stand in the file', async () => {
    const text = [
      HEADER,
      '2024-19-39T29:00Z,2024-02-30T10:00Z,2024-13-01T10:00+01:00,2024-19-39T10:00Z,9:00,10:00,x',
    ].join('\n');
    expect(await imported(text)).toBe(true);
    expect(store.getDays()).toEqual(['2024-19-39T29:00Z']);
    expect(store.getTracks().map((t) => t.name)).toEqual(['2024-02-30T10:00Z']);
    expect(store.getAllBlocks()[0]).toMatchObject({
      title: '2024-19-39T10:00Z',
      meta: '2024-13-01T10:00+01:00',
      startMinutes: 540,
    });
  });

  test('a record without a title cell gets an empty title and survives a save and an open', async () => {
    expect(await imported('day,trackName,startTime,endTime\nFri,Main,9:00,10:00')).toBe(true);
    expect(store.getAllBlocks()[0]?.title).toBe('');
    host.dialogAnswers.push('/plans/out.json');
    expect(await files.saveTimetable()).toBe(true);
    const saved = files.toDocument();
    expect(await files.openTimetableFromPath('/plans/out.json')).toBe(true);
    expect(files.toDocument()).toEqual(saved);
  });

  test.each([['spreadsheet.12h.csv'], ['spreadsheet.24h.csv']])(
    '%s, as a spreadsheet writes it back, imports to the blocks it holds',
    async (name) => {
      expect(await imported(fixture(name))).toBe(true);
      expect(problems()).toEqual([]);
      const [stage, cafe] = store.getTracks();
      expect(store.getTracks().map((t) => [t.name, t.order])).toEqual([
        ['Bühne Süd', 0],
        ['Café Ñandú', 1],
      ]);
      expect(store.getDays()).toEqual(['Friday', 'Saturday']);
      const shape = store.getAllBlocks().map(({ id: _id, ...block }) => ({
        ...block,
        trackId: block.trackId === stage!.id ? 'stage' : block.trackId === cafe!.id ? 'cafe' : '?',
      }));
      expect(shape).toStrictEqual([
        {
          trackId: 'stage',
          title: 'Eröffnung',
          startMinutes: 1080,
          endMinutes: 1170,
          status: 'confirmed',
          meta: 'Soundcheck\r\nab 17 Uhr',
          day: 'Friday',
        },
        {
          trackId: 'cafe',
          title: 'Talk, "live"',
          startMinutes: 1185,
          endMinutes: 1215,
          day: 'Friday',
        },
        {
          trackId: 'stage',
          title: 'Late set',
          startMinutes: 1410,
          endMinutes: 1515,
          status: 'warning',
          day: 'Saturday',
        },
        {
          trackId: 'cafe',
          title: 'Noon',
          startMinutes: 720,
          endMinutes: 765,
          status: 'planned',
          day: 'Saturday',
        },
        {
          trackId: 'cafe',
          title: 'Night owls',
          startMinutes: 0,
          endMinutes: 60,
          status: 'planned',
          meta: 'Für Nachtschwärmer',
          day: 'Saturday',
        },
      ]);
    },
  );

  test.each([
    ['blocks inside the default hours', ['13:00,14:00', '23:00,00:00'], [12, 24]],
    ['a block past midnight', ['23:00,01:00'], [12, 25]],
    ['a block in the morning and one past midnight', ['09:30,10:00', '23:30,01:30'], [9, 26]],
  ])('%s give the document hours that hold them all', async (_case, times, [start, end]) => {
    const lines = times.map((t, i) => `Day 1,Main,,Block ${i},${t},planned`);
    expect(await imported([HEADER, ...lines].join('\n'))).toBe(true);
    expect(store.getConfig()).toMatchObject({ startHour: start, endHour: end });
    expect(store.getGlobalTimeRange()).toEqual({ startHour: start, endHour: end });
    expect(store.hasUnsavedChanges()).toBe(false);
  });

  test('a header "Day" is no day column', async () => {
    expect(await imported('Day,trackName,title,startTime,endTime\nFri,Main,A,9:00,10:00')).toBe(
      true,
    );
    expect(store.getAllBlocks()[0]?.day).toBe('Day 1');
    expect(store.getDays()).toEqual(['Day 1']);
  });

  test('a quoted title keeps its line break', async () => {
    expect(await imported(`${HEADER}\r\nDay 1,Main,,"Two\r\nlines",9:00,10:00,`)).toBe(true);
    expect(store.getAllBlocks()[0]?.title).toBe('Two\r\nlines');
  });

  test.each([
    [
      'a last line of commas',
      `${HEADER}\nFri,Main,,A,9:00,10:00,\n,,,,,,`,
      /record 2: startTime .*empty cell/,
    ],
    [
      'a time typed as a number',
      `${HEADER}\nFri,Main,,A,900,10:00,`,
      /record 1: startTime .*number 900/,
    ],
    ['an empty time', `${HEADER}\nFri,Main,,A,9:00,,`, /record 1: endTime .*empty cell/],
    ['no time column', 'day,title\nFri,A', /record 1: startTime .*no cell/],
    [
      'a time that names no existing date',
      `${HEADER}\nFri,Main,,A,9:00,2024-19-39T10:00Z,`,
      /record 1: endTime "2024-19-39T10:00Z" is no time/,
    ],
    [
      'a time typed as a date',
      `${HEADER}\nFri,Main,,A,2024-05-01T09:00Z,10:00,`,
      /record 1: startTime .*a date value/,
    ],
    [
      'a time that spells no number',
      `${HEADER}\nFri,Main,,A,noon,13:00,`,
      /record 1: startTime "noon" is no time/,
    ],
  ])('%s makes the import fail and changes nothing', async (_, text, message) => {
    addBlocks(['Main', 'Keep', 600, 660]);
    store.markSaved();
    const before = state();
    expect(await imported(text)).toBe(false);
    expect(errors).toHaveBeenCalledWith('Failed to import CSV:', expect.stringMatching(message));
    expect(state()).toEqual(before);
  });

  test('a read that fails is logged with the import prefix', async () => {
    host.fail('loadTextFile', 'failed to open file at path: /plans/in.csv with error: gone');
    expect(await imported(HEADER)).toBe(false);
    expect(errors).toHaveBeenCalledWith(
      'Failed to import CSV:',
      'failed to open file at path: /plans/in.csv with error: gone',
    );
  });

  test('with unsaved changes the question comes before the dialog, and Cancel keeps everything', async () => {
    addBlocks(['Main', 'Keep', 600, 660]);
    const before = state();
    const importing = imported(HEADER);
    await settle();
    expect(questions.getConfirmOptions()).toEqual({
      title: 'Unsaved Changes',
      message: 'You have unsaved changes. Import from CSV anyway?',
      confirmText: 'Import CSV',
      danger: true,
    });
    expect(host.operations()).not.toContain('chooseFileToOpen');
    questions.cancelConfirm();
    expect(await importing).toBe(false);
    expect(state()).toEqual(before);
  });

  test('a cancelled import dialog completes with false and logs nothing', async () => {
    host.dialogAnswers.push(null);
    expect(await csv.importCsv()).toBe(false);
    expect(errors).not.toHaveBeenCalled();
  });
});
