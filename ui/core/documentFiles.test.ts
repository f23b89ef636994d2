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
import { installFakeHost, type FakeHost } from './testing/fakeHost';
import type { TimetableConfig, Track } from './timetableTypes';

const FESTIVAL = readFileSync(new URL('./fixtures/festival.json', import.meta.url));
const SPARSE = readFileSync(new URL('./fixtures/sparse.json', import.meta.url), 'utf8');
const SETTINGS = '/home/user/.local/share/com.keswold.dayloom/config.json';
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

let host: FakeHost;
let errors: MockInstance<typeof console.error>;
let files: typeof import('./documentFiles');
let store: typeof import('./timetableStore.svelte');
let settings: typeof import('./appConfigStore.svelte');
let questions: typeof import('./confirmStore.svelte');

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

// The first import compiles the modules; later fresh imports reuse that work.
beforeAll(() => import('./documentFiles'), 60_000);

beforeEach(async () => {
  vi.resetModules();
  host = installFakeHost();
  host.directories.add('/plans');
  host.files.set('/plans/festival.json', FESTIVAL);
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  files = await import('./documentFiles');
  store = await import('./timetableStore.svelte');
  settings = await import('./appConfigStore.svelte');
  questions = await import('./confirmStore.svelte');
  await settings.initAppConfig();
});

afterEach(() => vi.restoreAllMocks());

function fileText(path: string): string {
  const text = host.text(path);
  if (text === undefined) throw new Error(`nothing written at ${path}`);
  return text;
}

function snapshot() {
  return {
    document: files.toDocument(),
    path: store.getCurrentFilePath(),
    unsaved: store.hasUnsavedChanges(),
    recent: settings.getRecentProjects(),
    editing: store.getEditingBlockId(),
  };
}

function answerNextQuestion(answer: boolean): void {
  void settle().then(() => (answer ? questions.acceptConfirm() : questions.cancelConfirm()));
}

function makeUnsaved(): void {
  store.addDay('Day 2');
}

describe('saveTimetable', () => {
  test('a new document is written as its 21 lines', async () => {
    host.dialogAnswers.push('/plans/timetable.json');
    expect(await files.saveTimetable()).toBe(true);
    const id = store.getTracks()[0]?.id;
    expect(fileText('/plans/timetable.json')).toBe(
      [
        '{',
        '  "version": 1,',
        '  "config": {',
        '    "startHour": 12,',
        '    "endHour": 24,',
        '    "timeResolution": 15,',
        '    "pixelsPerHour": 80',
        '  },',
        '  "tracks": [',
        '    {',
        `      "id": "${id}",`,
        '      "name": "Track 1",',
        '      "order": 0',
        '    }',
        '  ],',
        '  "blocks": [],',
        '  "days": [',
        '    "Day 1"',
        '  ],',
        '  "currentDay": "Day 1"',
        '}',
      ].join('\n'),
    );
    expect(host.calls.find((call) => call.operation === 'chooseFileToSave')?.args).toEqual({
      options: {
        title: 'Save Timetable',
        defaultPath: 'timetable.json',
        filters: [{ name: 'Timetable', extensions: ['json', 'timetable.json'] }],
      },
    });
    expect(store.getCurrentFilePath()).toBe('/plans/timetable.json');
    expect(store.hasUnsavedChanges()).toBe(false);
    expect(settings.getRecentProjects()).toEqual(['/plans/timetable.json']);
    expect(JSON.parse(fileText(SETTINGS)).recentProjects).toEqual(['/plans/timetable.json']);
  });

  test('opening a saved file and saving it unchanged writes the same bytes', async () => {
    expect(await files.openTimetableFromPath('/plans/festival.json')).toBe(true);
    expect(store.hasUnsavedChanges()).toBe(false);
    host.files.delete('/plans/festival.json');
    expect(await files.saveTimetable()).toBe(true);
    expect(host.operations()).not.toContain('chooseFileToSave');
    expect(host.files.get('/plans/festival.json')).toEqual(new Uint8Array(FESTIVAL));
  });

  test('a block whose meta was cleared in the editor has no meta key in the file', async () => {
    const block = store.addBlock({
      trackId: store.getTracks()[0]!.id,
      title: 'Talk',
      startMinutes: 780,
      endMinutes: 840,
      status: 'planned',
      meta: 'notes',
    });
    store.updateBlock(block.id, { title: 'Talk', meta: undefined });
    host.dialogAnswers.push('/plans/a.json');
    await files.saveTimetable();
    expect(JSON.parse(fileText('/plans/a.json')).blocks[0]).toEqual({
      id: block.id,
      trackId: block.trackId,
      title: 'Talk',
      startMinutes: 780,
      endMinutes: 840,
      status: 'planned',
      day: 'Day 1',
    });
  });

  test.each([
    ['cancelled', null],
    ['answered with an empty path', ''],
  ])('a save dialog %s completes with false and changes nothing', async (_, answer) => {
    makeUnsaved();
    const before = snapshot();
    host.dialogAnswers.push(answer);
    expect(await files.saveTimetable()).toBe(false);
    expect(snapshot()).toEqual(before);
    expect(host.operations()).not.toContain('storeTextFile');
    expect(errors).not.toHaveBeenCalled();
  });

  test('Save with a path writes straight to it; Save As always asks', async () => {
    await files.openTimetableFromPath('/plans/festival.json');
    makeUnsaved();
    expect(await files.saveTimetable(false)).toBe(true);
    expect(host.operations()).not.toContain('chooseFileToSave');
    host.dialogAnswers.push('/plans/copy.json');
    expect(await files.saveTimetable(true)).toBe(true);
    expect(store.getCurrentFilePath()).toBe('/plans/copy.json');
    expect(settings.getRecentProjects()).toEqual(['/plans/copy.json', '/plans/festival.json']);
  });

  test.each([
    ['the dialog', 'chooseFileToSave', 'dialog failed'],
    ['the write', 'storeTextFile', 'failed to open file at path: /x with error: denied'],
  ] as const)(
    'when %s fails the document stays unsaved under its old path',
    async (_, op, text) => {
      await files.openTimetableFromPath('/plans/festival.json');
      makeUnsaved();
      const before = snapshot();
      host.dialogAnswers.push('/plans/other.json');
      host.fail(op, text);
      expect(await files.saveTimetable(true)).toBe(false);
      expect(errors).toHaveBeenCalledWith('Failed to save JSON:', text);
      expect(snapshot()).toEqual(before);
    },
  );

  test('a failed settings write is logged and the save still succeeds', async () => {
    host.directories.delete('/home/user/.local/share/com.keswold.dayloom');
    host.dialogAnswers.push('/plans/a.json');
    expect(await files.saveTimetable()).toBe(true);
    expect(errors).toHaveBeenCalledWith('Failed to persist app config:', expect.any(String));
    expect(settings.getRecentProjects()).toEqual(['/plans/a.json']);
    expect(store.hasUnsavedChanges()).toBe(false);
  });

  test('two quick saves reach the file in order, the later document winning', async () => {
    await files.openTimetableFromPath('/plans/festival.json');
    store.addDay('Sunday');
    const first = files.saveTimetable();
    store.addDay('Monday');
    const second = files.saveTimetable();
    expect(await Promise.all([first, second])).toEqual([true, true]);
    expect(JSON.parse(fileText('/plans/festival.json')).days).toEqual([
      'Friday',
      'Saturday',
      'Sunday',
      'Monday',
    ]);
    expect(store.hasUnsavedChanges()).toBe(false);
  });

  test('edits made while the write is under way stay unsaved', async () => {
    const release = host.hold('storeTextFile');
    host.dialogAnswers.push('/plans/a.json');
    const saving = files.saveTimetable();
    await settle();
    store.addDay('Day 2');
    release();
    expect(await saving).toBe(true);
    expect(JSON.parse(fileText('/plans/a.json')).days).toEqual(['Day 1']);
    expect(store.getDays()).toEqual(['Day 1', 'Day 2']);
    expect(store.hasUnsavedChanges()).toBe(true);
    store.addDay('Day 3');
    expect(store.hasUnsavedChanges()).toBe(true);
  });

  describe('a file that someone else wrote since it was opened', () => {
    const OTHERS = '{"version": 1, "days": ["Theirs"]}';

    async function openedThenChangedElsewhere(): Promise<void> {
      await files.openTimetableFromPath('/plans/festival.json');
      makeUnsaved();
      host.files.set('/plans/festival.json', new TextEncoder().encode(OTHERS));
    }

    test('Save asks first; "Cancel" keeps the file and the document unsaved', async () => {
      await openedThenChangedElsewhere();
      const before = snapshot();
      const saving = files.saveTimetable();
      await settle();
      expect(questions.getConfirmOptions()).toEqual({
        title: 'File Changed on Disk',
        message:
          'festival.json was changed by another program since you opened it. Overwrite it with your version?',
        confirmText: 'Overwrite',
        danger: true,
      });
      questions.cancelConfirm();
      expect(await saving).toBe(false);
      expect(fileText('/plans/festival.json')).toBe(OTHERS);
      expect(snapshot()).toEqual(before);
      expect(errors).not.toHaveBeenCalled();
    });

    test('"Overwrite" writes this version, and the next Save asks nothing', async () => {
      await openedThenChangedElsewhere();
      answerNextQuestion(true);
      expect(await files.saveTimetable()).toBe(true);
      expect(JSON.parse(fileText('/plans/festival.json')).days).toContain('Day 2');
      makeUnsaved();
      store.addDay('Day 3');
      expect(await files.saveTimetable()).toBe(true);
      expect(questions.isConfirmOpen()).toBe(false);
    });

    test('Save As to a chosen path writes without asking', async () => {
      await openedThenChangedElsewhere();
      host.dialogAnswers.push('/plans/festival.json');
      expect(await files.saveTimetable(true)).toBe(true);
      expect(questions.isConfirmOpen()).toBe(false);
      expect(JSON.parse(fileText('/plans/festival.json')).days).toContain('Day 2');
    });

    test('a file removed meanwhile is written again without asking', async () => {
      await openedThenChangedElsewhere();
      host.files.delete('/plans/festival.json');
      expect(await files.saveTimetable()).toBe(true);
      expect(questions.isConfirmOpen()).toBe(false);
    });

    test('a file that cannot be inspected is not written over', async () => {
      await files.openTimetableFromPath('/plans/festival.json');
      makeUnsaved();
      host.fail('storeTextFile', '/plans/festival.json is not a regular file');
      expect(await files.saveTimetable()).toBe(false);
      expect(errors).toHaveBeenCalledWith(
        'Failed to save JSON:',
        '/plans/festival.json is not a regular file',
      );
      expect(host.files.get('/plans/festival.json')).toEqual(FESTIVAL);
      expect(store.hasUnsavedChanges()).toBe(true);
    });
  });

  // The check and the replace are one step in the host: the save hands it what the file held
  // when this window opened or last saved it, and asks nothing of the file beforehand.
  test('a Save hands the host the identity it last saw and keeps the one the host answers', async () => {
    await files.openTimetableFromPath('/plans/festival.json');
    const opened = `content:${new TextDecoder().decode(FESTIVAL)}`;
    host.calls.length = 0;
    makeUnsaved();
    expect(await files.saveTimetable()).toBe(true);
    const writes = host.calls.filter((call) => call.args.path === '/plans/festival.json');
    expect(writes.map((call) => [call.operation, call.args.expectedIdentity])).toEqual([
      ['storeTextFile', opened],
    ]);
    const firstSaved = fileText('/plans/festival.json');
    store.addDay('Day 3');
    host.calls.length = 0;
    expect(await files.saveTimetable()).toBe(true);
    const written = host.calls.filter((call) => call.args.path === '/plans/festival.json');
    expect(written.map((call) => [call.operation, call.args.expectedIdentity])).toEqual([
      ['storeTextFile', `content:${firstSaved}`],
    ]);
  });

  test("this window's own quick saves never take each other for someone else's", async () => {
    await files.openTimetableFromPath('/plans/festival.json');
    const saves = ['A', 'B', 'C'].map((day) => {
      store.addDay(day);
      return files.saveTimetable();
    });
    expect(await Promise.all(saves)).toEqual([true, true, true]);
    expect(questions.isConfirmOpen()).toBe(false);
  });

  test('a save that ends after another document was opened leaves that document alone', async () => {
    const release = host.hold('storeTextFile');
    host.dialogAnswers.push('/plans/a.json');
    const saving = files.saveTimetable();
    await settle();
    release();
    const opening = files.openTimetableFromPath('/plans/festival.json');
    expect(await opening).toBe(true);
    expect(await saving).toBe(true);
    expect(store.getCurrentFilePath()).toBe('/plans/festival.json');
    expect(store.hasUnsavedChanges()).toBe(false);
  });
});

describe('applyDocument', () => {
  function open(document: unknown) {
    host.files.set('/plans/x.json', new TextEncoder().encode(JSON.stringify(document)));
    return files.openTimetableFromPath('/plans/x.json');
  }

  test('"{}" keeps the config, tracks and blocks, gives their days tabs and closes the editor', async () => {
    await files.openTimetableFromPath('/plans/festival.json');
    store.openBlockEditor(store.getAllBlocks()[0]!.id);
    const before = files.toDocument();
    expect(await open({})).toBe(true);
    const after = files.toDocument();
    expect(after.config).toEqual(before.config);
    expect(after.tracks).toEqual(before.tracks);
    expect(after.blocks).toEqual(before.blocks);
    // The kept blocks lie on the festival's two days, so those stay reachable.
    expect(after.days).toEqual(['Friday', 'Saturday']);
    expect(after.currentDay).toBe('Friday');
    expect(store.isBlockEditorOpen()).toBe(false);
    expect(store.getCurrentFilePath()).toBe('/plans/x.json');
    expect(store.hasUnsavedChanges()).toBe(false);
  });

  test('null parts keep what the store holds like absent ones', async () => {
    const before = files.toDocument();
    await open({ config: null, tracks: null, blocks: null, days: null, currentDay: null });
    expect(files.toDocument()).toEqual(before);
  });

  test('config keys lie over the defaults, further keys after the known ones', async () => {
    await open({ config: { zoomStep: 5, endHour: 30 } });
    expect(store.getConfig()).toEqual({
      startHour: 12,
      endHour: 30,
      timeResolution: 15,
      pixelsPerHour: 80,
      zoomStep: 5,
    });
    expect(Object.keys(store.getConfig())).toEqual([
      'startHour',
      'endHour',
      'timeResolution',
      'pixelsPerHour',
      'zoomStep',
    ]);
  });

  test('tracks are sorted by order, stably, without renumbering', async () => {
    const track = (name: string, order: number) => ({ id: name, name, order });
    await open({ tracks: [track('c', 5), track('a', 0), track('d', 5), track('b', 2)] });
    expect(store.getTracks().map((t) => [t.name, t.order])).toEqual([
      ['a', 0],
      ['b', 2],
      ['c', 5],
      ['d', 5],
    ]);
  });

  test.each([
    ['none has one', [null, undefined], ['a', 'b']],
    ['the first has none', [undefined, 2, 1, 0], ['a', 'd', 'c', 'b']],
    ['one in the middle has none', [3, null, 1, 1], ['c', 'b', 'd', 'a']],
    ['the last has none', [1, 0, undefined], ['b', 'a', 'c']],
  ])('when %s, tracks without an order keep their place', async (_, orders, names) => {
    const tracks = orders.map((order, i) => ({ id: `t${i}`, name: 'abcd'[i], order }));
    expect(await open({ tracks })).toBe(true);
    expect(store.getTracks().map((t) => t.name)).toEqual(names);
    expect(store.getTracks().map((t) => t.order ?? null)).toEqual(
      names.map((name) => orders['abcd'.indexOf(name)] ?? null),
    );
  });

  test.each([
    ['a track without order', { id: 'a', name: 'A' }],
    ['a track with null hours', { id: 'a', name: 'A', order: 0, startHour: null, endHour: null }],
    ['a track with null day windows', { id: 'a', name: 'A', order: 0, dayConfigs: null }],
    ['a null window for one day', { id: 'a', name: 'A', order: 0, dayConfigs: { Fri: null } }],
    [
      'a day window with null hours',
      { id: 'a', name: 'A', dayConfigs: { Fri: { endHour: null } } },
    ],
  ])('%s opens and is kept as it stands', async (_, track) => {
    expect(await open({ tracks: [track], days: ['Fri'] })).toBe(true);
    expect(store.getTracks()).toStrictEqual([track]);
    expect(store.getGlobalTimeRange()).toEqual({ startHour: 12, endHour: 24 });
  });

  test('a file with nulls and without orders opens; null reads as not set and is written back', async () => {
    host.files.set('/plans/sparse.json', new TextEncoder().encode(SPARSE));
    const warnings = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await files.openTimetableFromPath('/plans/sparse.json')).toBe(true);
    expect(errors).not.toHaveBeenCalled();
    expect(warnings).not.toHaveBeenCalled();
    // A null hour of the document's own takes its default, as a missing one would.
    expect(store.getConfig()).toEqual({
      startHour: 12,
      endHour: 22,
      timeResolution: 30,
      pixelsPerHour: 80,
    });
    expect(store.getTracks().map((t) => t.name)).toEqual(['Foyer', 'Annex', 'Hall']);
    // Foyer's null hours and Hall's null end for Monday fall back: 12 to 22, 8 to 18, 9 to 22.
    expect(store.getGlobalTimeRange()).toEqual({ startHour: 8, endHour: 22 });
    store.setCurrentDay('Tuesday');
    expect(store.getGlobalTimeRange()).toEqual({ startHour: 8, endHour: 22 });
    store.setCurrentDay('Monday');
    const { csvRowsOf } = await import('./csv');
    expect(csvRowsOf(store.getAllBlocks(), store.getTracks())).toEqual([
      {
        day: 'Monday',
        trackName: 'Hall',
        meta: '',
        title: 'Keynote',
        startTime: '10:00',
        endTime: '11:00',
        status: '',
      },
    ]);
    expect(store.hasUnsavedChanges()).toBe(false);

    expect(await files.saveTimetable()).toBe(true);
    const written = JSON.parse(fileText('/plans/sparse.json'));
    const file = JSON.parse(SPARSE);
    const [hall, annex] = [file.tracks[1], file.tracks[2]];
    expect(written).toStrictEqual({
      ...file,
      config: { ...file.config, startHour: 12 },
      tracks: [file.tracks[0], annex, hall],
    });
  });

  test('blocks without a day land on "Day 1", keeping the key in its place', async () => {
    const block = { id: 'b', trackId: 't', title: 'x', startMinutes: 0, endMinutes: 60 };
    await open({
      blocks: [
        { ...block, id: '1' },
        { ...block, id: '2', day: null, meta: 'm' },
        { ...block, id: '3', day: '' },
        { ...block, id: '4', day: 'Day 2' },
      ],
    });
    const blocks = store.getAllBlocks();
    expect(blocks.map((b) => b.day)).toEqual(['Day 1', 'Day 1', 'Day 1', 'Day 2']);
    expect(Object.keys(blocks[0]!).at(-1)).toBe('day');
    expect(Object.keys(blocks[1]!)).toEqual([...Object.keys(block), 'day', 'meta']);
    expect(store.getDays()).toEqual(['Day 1', 'Day 2']);
  });

  test.each([
    [['Fri', 'Sat'], '', 'Fri'],
    [['Fri', 'Sat'], undefined, 'Fri'],
    [['Fri', 'Sat'], 'Sat', 'Sat'],
    [['Fri', 'Sat'], 'Sun', 'Fri'],
    [['Fri', 'Fri'], 'Fri', 'Fri'],
    [[], 'Sat', 'Day 1'],
  ])('days %j with currentDay %j select %j', async (days, currentDay, selected) => {
    await open({ days, currentDay, blocks: [] });
    expect(store.getDays()).toEqual(days.length ? days : ['Day 1']);
    expect(store.getCurrentDay()).toBe(selected);
  });

  const onDay = (id: string, day?: string | null) => ({
    id,
    trackId: 't',
    title: id,
    startMinutes: 600,
    endMinutes: 660,
    ...(day === undefined ? {} : { day }),
  });

  test.each([
    [
      'days absent',
      undefined,
      [onDay('a', 'Sat'), onDay('b', 'Fri')],
      'Fri',
      ['Sat', 'Fri'],
      'Fri',
    ],
    ['days empty', [], [onDay('a', 'Sat'), onDay('b')], undefined, ['Sat', 'Day 1'], 'Sat'],
    [
      'days missing some',
      ['Fri'],
      [onDay('a', 'Sun'), onDay('b', 'Fri'), onDay('c', 'Sat'), onDay('d', 'Sun')],
      'Mon',
      ['Fri', 'Sun', 'Sat'],
      'Fri',
    ],
    ['blocks without a day', ['Fri'], [onDay('a', null)], 'Day 1', ['Fri', 'Day 1'], 'Day 1'],
  ])(
    'with %s, every day a block names gets a tab',
    async (_, days, blocks, currentDay, tabs, selected) => {
      expect(await open({ days, blocks, currentDay })).toBe(true);
      expect(store.getDays()).toEqual(tabs);
      expect(store.getCurrentDay()).toBe(selected);
      expect(store.hasUnsavedChanges()).toBe(false);
      for (const day of tabs) {
        store.setCurrentDay(day);
        expect(store.getCurrentDayBlocks().every((b) => b.day === day)).toBe(true);
      }
      const reached = tabs.flatMap((day) => {
        store.setCurrentDay(day);
        return store.getCurrentDayBlocks().map((b) => b.id);
      });
      expect(reached.sort()).toEqual(blocks.map((b) => b.id).sort());
    },
  );

  test('a file whose blocks name days it does not list saves the tabs it opened with', async () => {
    host.files.set(
      '/plans/days.json',
      readFileSync(new URL('./fixtures/unlisted-days.json', import.meta.url)),
    );
    const warnings = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await files.openTimetableFromPath('/plans/days.json')).toBe(true);
    expect(warnings).toHaveBeenCalledWith('Opened document mended:', [
      'days lacks "Saturday", which blocks name; it gets a tab',
      'days lacks "Sunday", which blocks name; it gets a tab',
      'currentDay "Monday" names no day; "Friday" is selected',
    ]);
    expect(store.getDays()).toEqual(['Friday', 'Saturday', 'Sunday']);
    expect(store.getCurrentDay()).toBe('Friday');
    expect(await files.saveTimetable()).toBe(true);
    const written = JSON.parse(fileText('/plans/days.json'));
    expect(written.days).toEqual(['Friday', 'Saturday', 'Sunday']);
    expect(written.currentDay).toBe('Friday');
  });

  test.each([
    ['a zoom of 0', { pixelsPerHour: 0 }, { pixelsPerHour: 80 }],
    ['a negative zoom', { pixelsPerHour: -80 }, { pixelsPerHour: 80 }],
    ['an infinite zoom', '{"config":{"pixelsPerHour":1e999}}', { pixelsPerHour: 80 }],
    // A zoom outside the range of the zoom controls is drawn as it is stored.
    ['a zoom of 0.000001', { pixelsPerHour: 0.000001 }, { pixelsPerHour: 0.000001 }],
    ['a zoom of 20', { pixelsPerHour: 20 }, { pixelsPerHour: 20 }],
    ['a zoom of 300', { pixelsPerHour: 300 }, { pixelsPerHour: 300 }],
    ['a zoom of 10^6', { pixelsPerHour: 1e6 }, { pixelsPerHour: 1e6 }],
    ['a zoom of 2^53', { pixelsPerHour: 2 ** 53 }, { pixelsPerHour: 2 ** 53 }],
    ['a zoom within the range', { pixelsPerHour: 137.5 }, { pixelsPerHour: 137.5 }],
    ['a step of 0', { timeResolution: 0 }, { timeResolution: 15 }],
    ['a negative step', { timeResolution: -30 }, { timeResolution: 15 }],
    ['an infinite step', '{"config":{"timeResolution":1e999}}', { timeResolution: 15 }],
    ['a step of 7.5', { timeResolution: 7.5 }, { timeResolution: 7.5 }],
    ['a null step', { timeResolution: null }, { timeResolution: 15 }],
  ])('%s opens as the board can draw it', async (_, config, held) => {
    if (typeof config === 'string') {
      host.files.set('/plans/x.json', new TextEncoder().encode(config));
      expect(await files.openTimetableFromPath('/plans/x.json')).toBe(true);
    } else {
      expect(await open({ config })).toBe(true);
    }
    expect(store.getConfig()).toEqual({ ...store.DEFAULT_CONFIG, ...held });
    expect(store.hasUnsavedChanges()).toBe(false);
  });

  const friday = (hours: string) => `"dayConfigs":{"Fri":{${hours}}}`;

  /** What a document part opens as. */
  interface Opened {
    config?: Partial<TimetableConfig>;
    tracks?: Track[];
  }

  test.each<[string, string, Opened, string[]]>([
    [
      'an infinite end hour',
      '"config":{"endHour":1e999}',
      { config: { endHour: 24 } },
      ['config.endHour Infinity becomes 24'],
    ],
    [
      'an infinite start hour',
      '"config":{"startHour":1e999}',
      { config: { startHour: 12 } },
      ['config.startHour Infinity becomes 12'],
    ],
    [
      'a start hour of minus infinity',
      '"config":{"startHour":-1e999,"endHour":20}',
      { config: { startHour: 12, endHour: 20 } },
      ['config.startHour -Infinity becomes 12'],
    ],
    [
      "a track's infinite hours",
      '"tracks":[{"id":"a","name":"A","startHour":-1e999,"endHour":1e999}]',
      { tracks: [{ id: 'a', name: 'A', startHour: null, endHour: null }] },
      ['tracks[0].startHour -Infinity becomes null', 'tracks[0].endHour Infinity becomes null'],
    ],
    [
      "a day's infinite end hour",
      `"tracks":[{"id":"a","name":"A",${friday('"startHour":9,"endHour":1e999')}}]`,
      { tracks: [{ id: 'a', name: 'A', dayConfigs: { Fri: { startHour: 9, endHour: null } } }] },
      ['tracks[0].dayConfigs["Fri"].endHour Infinity becomes null'],
    ],
    [
      "a day's infinite start hour",
      `"tracks":[{"id":"a","name":"A",${friday('"startHour":1e999')}}]`,
      { tracks: [{ id: 'a', name: 'A', dayConfigs: { Fri: { startHour: null } } }] },
      ['tracks[0].dayConfigs["Fri"].startHour Infinity becomes null'],
    ],
  ])('%s opens with the hour read as not set', async (_, parts, held, notes) => {
    host.files.set('/plans/x.json', new TextEncoder().encode(`{${parts},"days":["Fri"]}`));
    const warnings = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const tracksBefore = store.getTracks();
    expect(await files.openTimetableFromPath('/plans/x.json')).toBe(true);
    expect(errors).not.toHaveBeenCalled();
    expect(warnings).toHaveBeenCalledWith('Opened document mended:', notes);
    expect(store.getConfig()).toEqual({ ...store.DEFAULT_CONFIG, ...held.config });
    expect(store.getTracks()).toStrictEqual(held.tracks ?? tracksBefore);
    // A held hour keeps its key's place.
    if (held.tracks) {
      const [track] = store.getTracks();
      expect(JSON.stringify(track)).toBe(JSON.stringify(held.tracks[0]));
    }
    const range = store.getGlobalTimeRange();
    expect([range.startHour, range.endHour].every((h) => h >= 0 && h <= 168)).toBe(true);
    expect(store.hasUnsavedChanges()).toBe(false);

    // The next save writes what was opened.
    expect(await files.saveTimetable()).toBe(true);
    const written = JSON.parse(fileText('/plans/x.json'));
    expect(written.config).toEqual(store.getConfig());
    expect(written.tracks).toStrictEqual(store.getTracks());
  });

  test.each<[string, Opened]>([
    ['a start after the end', { config: { startHour: 20, endHour: 10 } }],
    ['fractions and the widest window', { config: { startHour: 0.5, endHour: 168 } }],
    ['a start of 0 and an end of 0', { config: { startHour: 0, endHour: 0 } }],
    ['a start of -5 and an end of 10^6', { config: { startHour: -5, endHour: 1e6 } }],
    [
      "tracks' windows as the fields write them",
      {
        tracks: [
          { id: 'a', name: 'A', order: 0, startHour: 30, endHour: 20 },
          { id: 'b', name: 'B', order: 1, dayConfigs: { Fri: { startHour: 47, endHour: 71 } } },
          { id: 'c', name: 'C', order: 2, dayConfigs: { Fri: { endHour: 168, startHour: 0 } } },
          { id: 'd', name: 'D', order: 3, startHour: -5, endHour: 1e6 },
        ],
      },
    ],
  ])('%s opens as it stands', async (_, document) => {
    const warnings = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await open({ ...document, days: ['Fri'] })).toBe(true);
    expect(warnings).not.toHaveBeenCalled();
    expect(store.getConfig()).toEqual({ ...store.DEFAULT_CONFIG, ...document.config });
    if (document.tracks) expect(store.getTracks()).toStrictEqual(document.tracks);
  });

  test('a held zoom and step are what the next save writes', async () => {
    host.files.set(
      '/plans/odd.json',
      readFileSync(new URL('./fixtures/odd-zoom.json', import.meta.url)),
    );
    const warnings = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await files.openTimetableFromPath('/plans/odd.json')).toBe(true);
    expect(errors).not.toHaveBeenCalled();
    expect(warnings).toHaveBeenCalledWith('Opened document mended:', [
      'config.pixelsPerHour 0 becomes 80',
      'config.timeResolution 0 becomes 15',
    ]);
    expect(store.getConfig()).toEqual({
      startHour: 9,
      endHour: 13,
      timeResolution: 15,
      pixelsPerHour: 80,
    });
    expect(await files.saveTimetable()).toBe(true);
    expect(JSON.parse(fileText('/plans/odd.json')).config).toEqual(store.getConfig());
  });

  test('repeated block and track ids get fresh ones; the first of each keeps its id', async () => {
    const fixture = readFileSync(new URL('./fixtures/repeated-ids.json', import.meta.url));
    const file = JSON.parse(fixture.toString());
    host.files.set('/plans/ids.json', fixture);
    const warnings = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await files.openTimetableFromPath('/plans/ids.json')).toBe(true);
    expect(errors).not.toHaveBeenCalled();
    const [hall, annex, foyer] = store.getTracks();
    const blocks = store.getAllBlocks();
    expect(warnings).toHaveBeenCalledWith('Opened document mended:', [
      `tracks[1].id "${file.tracks[1].id}" repeats an earlier id; it is now ${annex!.id}`,
      `blocks[1].id "${file.blocks[1].id}" repeats an earlier id; it is now ${blocks[1]!.id}`,
      `blocks[2].id "${file.blocks[2].id}" repeats an earlier id; it is now ${blocks[2]!.id}`,
    ]);
    expect(new Set(store.getTracks().map((t) => t.id)).size).toBe(3);
    expect(new Set(blocks.map((b) => b.id)).size).toBe(3);
    expect([hall!.id, foyer!.id]).toEqual([file.tracks[0].id, file.tracks[2].id]);
    expect(annex).toEqual({ ...file.tracks[1], id: expect.stringMatching(UUID) });
    expect(blocks[0]).toEqual(file.blocks[0]);
    expect(blocks.slice(1)).toEqual(
      file.blocks.slice(1).map((b: object) => ({ ...b, id: expect.stringMatching(UUID) })),
    );
    // Blocks that named the repeated track stay with the first track of that id.
    expect(blocks.filter((b) => b.trackId === hall!.id).map((b) => b.title)).toEqual([
      'Talk',
      'Talk once more',
    ]);
    expect(blocks.filter((b) => b.trackId === annex!.id)).toEqual([]);

    // Each block is now edited and deleted on its own.
    store.updateBlock(blocks[1]!.id, { title: 'Moved' });
    expect(store.getAllBlocks().map((b) => b.title)).toEqual(['Talk', 'Moved', 'Talk once more']);
    expect(store.deleteBlock(blocks[0]!.id)).toBe(true);
    expect(store.getAllBlocks()).toHaveLength(2);
    store.renameTrack(annex!.id, 'Side room');
    expect(store.getTracks().map((t) => t.name)).toEqual(['Hall', 'Side room', 'Foyer']);

    expect(await files.saveTimetable()).toBe(true);
    const written = JSON.parse(fileText('/plans/ids.json'));
    expect(written.tracks.map((t: { id: string }) => t.id)).toEqual(
      store.getTracks().map((t) => t.id),
    );
    expect(written.blocks.map((b: { id: string }) => b.id)).toEqual(
      store.getAllBlocks().map((b) => b.id),
    );
  });

  test('a track id repeated out of order is renewed on the later track in display order', async () => {
    const track = (name: string, order: number) => ({ id: 'same', name, order });
    await open({ tracks: [track('second', 1), track('first', 0)], blocks: [onDay('a', 'Day 1')] });
    const [first, second] = store.getTracks();
    expect([first!.name, first!.id]).toEqual(['first', 'same']);
    expect(second!.name).toBe('second');
    expect(second!.id).toMatch(UUID);
  });

  test.each([
    [[], 'a timetable document should be an object, found a list'],
    ['text', 'a timetable document should be an object, found the string "text"'],
    [{ config: [] }, 'config should be an object, found a list'],
    [{ config: { startHour: '9' } }, 'config.startHour should be a number, found the string "9"'],
    [{ config: { startHour: 8 }, tracks: {} }, 'tracks should be a list, found an object'],
    [
      { tracks: [{ id: 'a', name: 'A', order: '1' }] },
      'tracks[0].order should be a number, found the string "1"',
    ],
    [{ tracks: [{ id: 'a', name: null }] }, 'tracks[0].name should be a text, found null'],
    [
      { tracks: [{ id: 'a', name: 'A', endHour: '20' }] },
      'tracks[0].endHour should be a number, found the string "20"',
    ],
    [
      { tracks: [{ id: 'a', name: 'A', order: 0, dayConfigs: { Fri: 9 } }] },
      'tracks[0].dayConfigs["Fri"] should be an object, found the number 9',
    ],
    [{ blocks: 'none' }, 'blocks should be a list, found the string "none"'],
    [{ blocks: [null] }, 'blocks[0] should be a block object, found null'],
    [
      { blocks: [{ id: 'b', trackId: 't', title: 7, startMinutes: 0, endMinutes: 1 }] },
      'blocks[0].title should be a text, found the number 7',
    ],
    [
      { blocks: [{ id: 'b', trackId: 't', title: '', startMinutes: 0, endMinutes: 1, day: 2 }] },
      'blocks[0].day should be a text, found the number 2',
    ],
    [
      { blocks: [{ id: 'b', trackId: 't', title: 'x', startMinutes: '10:00', endMinutes: 1 }] },
      'blocks[0].startMinutes should be a finite number, found the string "10:00"',
    ],
    [
      { blocks: [{ id: 'b', trackId: 't', title: 'x', startMinutes: 0, endMinutes: null }] },
      'blocks[0].endMinutes should be a finite number, found null',
    ],
    [
      { blocks: [{ id: 'b', trackId: 't', title: null, startMinutes: 0, endMinutes: 1 }] },
      'blocks[0].title should be a text, found null',
    ],
    [
      {
        blocks: [{ id: 'b', trackId: 't', title: 'x', startMinutes: 0, endMinutes: 1, status: 1 }],
      },
      'blocks[0].status should be a text, found the number 1',
    ],
    [
      { tracks: [{ id: 'a', name: 'A', dayConfigs: { Fri: { endHour: '18' } } }] },
      'tracks[0].dayConfigs["Fri"].endHour should be a number, found the string "18"',
    ],
    [
      { tracks: [{ id: 'a', name: 'A', dayConfigs: [] }] },
      'tracks[0].dayConfigs should be an object, found a list',
    ],
    [{ days: [1] }, 'days[0] should be a text, found the number 1'],
    [{ days: 'Fri' }, 'days should be a list, found the string "Fri"'],
    [{ currentDay: 3 }, 'currentDay should be a text, found the number 3'],
  ])('a document %j is refused before anything changes', async (document, problem) => {
    await files.openTimetableFromPath('/plans/festival.json');
    makeUnsaved();
    const before = snapshot();
    questions.resetConfirm();
    answerNextQuestion(true);
    expect(await open(document)).toBe(false);
    expect(errors).toHaveBeenCalledWith('Failed to load from path:', problem);
    expect(snapshot()).toEqual(before);
  });

  const BLOCK = '{"id":"b","trackId":"t","title":"x","startMinutes":600,"endMinutes":660}';
  const deep = (depth: number) => `${'{"a":'.repeat(depth)}1${'}'.repeat(depth)}`;
  const DEEPER = expect.stringMatching(
    /^objects and lists should nest at most 64 levels deep, found level 65 at character \d+$/,
  );

  test.each([
    [
      'a start of 1e999',
      `{"blocks":[${BLOCK.replace('600', '1e999')}]}`,
      'blocks[0].startMinutes should be a finite number, found the number Infinity',
    ],
    [
      'an end of -1e999',
      `{"blocks":[${BLOCK},${BLOCK.replace('660', '-1e999')}]}`,
      'blocks[1].endMinutes should be a finite number, found the number -Infinity',
    ],
    [
      'an unknown key nested 100,000 levels deep',
      `{"blocks":[${BLOCK}],"extra":${deep(100_000)}}`,
      DEEPER,
    ],
    [
      'an unknown key nested 10,000 levels deep in a block',
      `{"blocks":[${BLOCK.replace('}', `,"notes":${deep(10_000)}}`)}]}`,
      DEEPER,
    ],
  ])('a document with %s is refused with its reason', async (_, text, problem) => {
    await files.openTimetableFromPath('/plans/festival.json');
    const before = snapshot();
    host.files.set('/plans/x.json', new TextEncoder().encode(text));
    expect(await files.openTimetableFromPath('/plans/x.json')).toBe(false);
    expect(errors).toHaveBeenCalledWith('Failed to load from path:', problem);
    expect(snapshot()).toEqual(before);
  });

  test('a document whose bytes are not UTF-8 is refused, not read with U+FFFD', async () => {
    await files.openTimetableFromPath('/plans/festival.json');
    const before = snapshot();
    // "ö" in Windows-1252 is the one byte F6, which UTF-8 has no use for.
    const bytes = new Uint8Array(Buffer.from('{"days":["Björk"]}', 'latin1'));
    expect(bytes).toContain(0xf6);
    host.files.set('/plans/x.json', bytes);
    expect(await files.openTimetableFromPath('/plans/x.json')).toBe(false);
    expect(errors).toHaveBeenCalledWith(
      'Failed to load from path:',
      'the file is not UTF-8 text, as a timetable document is',
    );
    expect(snapshot()).toEqual(before);
  });
});

describe('openTimetable', () => {
  test('opens the chosen file as the saved document and puts it first in the recent list', async () => {
    host.dialogAnswers.push('/plans/festival.json');
    expect(await files.openTimetable()).toBe(true);
    expect(host.calls.find((call) => call.operation === 'chooseFileToOpen')?.args).toEqual({
      options: {
        title: 'Open Timetable',
        multiple: false,
        filters: [{ name: 'Timetable', extensions: ['json', 'timetable.json'] }],
      },
    });
    expect(store.getDays()).toEqual(['Friday', 'Saturday']);
    expect(store.getCurrentDay()).toBe('Saturday');
    expect(store.getCurrentDayBlocks().map((b) => b.title)).toEqual(['Björk — late set']);
    expect(store.getCurrentFilePath()).toBe('/plans/festival.json');
    expect(store.hasUnsavedChanges()).toBe(false);
    expect(settings.getRecentProjects()).toEqual(['/plans/festival.json']);
  });

  test('with unsaved changes it asks first, and Cancel leaves everything as it was', async () => {
    makeUnsaved();
    const before = snapshot();
    const opening = files.openTimetable();
    await settle();
    expect(questions.getConfirmOptions()).toEqual({
      title: 'Unsaved Changes',
      message: 'You have unsaved changes. Load a different file?',
      confirmText: 'Load File',
      danger: true,
    });
    expect(host.operations()).not.toContain('chooseFileToOpen');
    questions.cancelConfirm();
    expect(await opening).toBe(false);
    expect(snapshot()).toEqual(before);
  });

  test('a cancelled dialog completes with false and logs nothing', async () => {
    host.dialogAnswers.push(null);
    expect(await files.openTimetable()).toBe(false);
    expect(errors).not.toHaveBeenCalled();
  });

  test.each([
    ['the dialog fails', 'chooseFileToOpen', undefined],
    ['the file cannot be read', 'loadTextFile', undefined],
    ['the text is not JSON', undefined, '{"days": ['],
  ] as const)('when %s it logs and changes nothing', async (_, failing, text) => {
    await files.openTimetableFromPath('/plans/festival.json');
    makeUnsaved();
    const before = snapshot();
    if (failing) host.fail(failing, `${failing} failed`);
    host.files.set('/plans/bad.json', new TextEncoder().encode(text ?? '{}'));
    host.dialogAnswers.push('/plans/bad.json');
    answerNextQuestion(true);
    expect(await files.openTimetable()).toBe(false);
    expect(errors).toHaveBeenCalledWith('Failed to load JSON:', expect.any(String));
    expect(snapshot()).toEqual(before);
  });

  test('a recent path that cannot be read fails with its own prefix and stays listed', async () => {
    await files.openTimetableFromPath('/plans/festival.json');
    host.files.delete('/plans/festival.json');
    expect(await files.openTimetableFromPath('/plans/festival.json')).toBe(false);
    expect(errors).toHaveBeenCalledWith('Failed to load from path:', expect.stringMatching(/open/));
    expect(settings.getRecentProjects()).toEqual(['/plans/festival.json']);
  });
});

describe('newTimetable', () => {
  test('replaces the document by one track "Track 1" on "Day 1", untitled and saved', async () => {
    await files.openTimetableFromPath('/plans/festival.json');
    store.openBlockEditor(store.getAllBlocks()[0]!.id);
    store.setDefaultBlockDuration(30);
    const callsBefore = host.calls.length;
    expect(await files.newTimetable()).toBe(true);
    expect(files.toDocument()).toEqual({
      version: 1,
      config: { startHour: 12, endHour: 24, timeResolution: 15, pixelsPerHour: 80 },
      tracks: [{ id: expect.any(String), name: 'Track 1', order: 0 }],
      blocks: [],
      days: ['Day 1'],
      currentDay: 'Day 1',
    });
    expect(store.getCurrentFilePath()).toBeNull();
    expect(store.hasUnsavedChanges()).toBe(false);
    expect(store.isBlockEditorOpen()).toBe(false);
    expect(store.getDefaultBlockDuration()).toBe(30);
    expect(settings.getRecentProjects()).toEqual(['/plans/festival.json']);
    expect(host.calls.length).toBe(callsBefore);
  });

  test.each([
    [false, false],
    [true, true],
  ])('with unsaved changes it asks; answering %s completes with %s', async (answer, result) => {
    makeUnsaved();
    const before = snapshot();
    const creating = files.newTimetable();
    await settle();
    expect(questions.getConfirmOptions()).toEqual({
      title: 'Unsaved Changes',
      message: 'You have unsaved changes. Create a new file anyway?',
      confirmText: 'Create New',
      danger: true,
    });
    if (answer) questions.acceptConfirm();
    else questions.cancelConfirm();
    expect(await creating).toBe(result);
    if (!answer) expect(snapshot()).toEqual(before);
    else expect(store.getDays()).toEqual(['Day 1']);
  });
});
