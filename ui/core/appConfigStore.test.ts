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

type Store = typeof import('./appConfigStore.svelte');

const DIRECTORY = '/home/user/.local/share/com.keswold.dayloom';
const SETTINGS = `${DIRECTORY}/config.json`;

let host: FakeHost;
let errors: MockInstance<typeof console.error>;

async function freshStore(settingsText?: string): Promise<Store> {
  vi.resetModules();
  if (settingsText !== undefined) {
    host.directories.add(DIRECTORY);
    host.files.set(SETTINGS, new TextEncoder().encode(settingsText));
  }
  return import('./appConfigStore.svelte');
}

async function loadedStore(settingsText?: string): Promise<Store> {
  const store = await freshStore(settingsText);
  await store.initAppConfig();
  return store;
}

// The first import compiles the modules; later fresh imports reuse that work.
beforeAll(() => import('./appConfigStore.svelte'), 60_000);

beforeEach(() => {
  host = installFakeHost();
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => vi.restoreAllMocks());

describe('initAppConfig', () => {
  test('a first start creates the directory, writes nothing and leaves the tutorial due', async () => {
    const store = await freshStore();
    expect(store.isAppConfigReady()).toBe(false);
    await store.initAppConfig();
    expect(store.isAppConfigReady()).toBe(true);
    expect(host.directories.has(DIRECTORY)).toBe(true);
    expect(host.operations()).not.toContain('storeTextFile');
    expect(store.getHasOpenedBefore()).toBe(false);
    expect(store.getWindowState()).toBeNull();
    expect(store.getRecentProjects()).toEqual([]);
  });

  test('finishing the tutorial first writes the five-line settings file', async () => {
    const store = await loadedStore();
    await store.setHasOpenedBefore(true);
    expect(host.text(SETTINGS)).toBe(
      '{\n  "windowState": null,\n  "recentProjects": [],\n  "hasOpenedBefore": true\n}',
    );
  });

  test('keys of its own stay after the known keys through every write', async () => {
    const store = await loadedStore(
      '{"theme":"dark","hasOpenedBefore":true,"extra":{"a":[1]},"windowState":null}',
    );
    await store.addRecentProject('/plans/a.json');
    expect(JSON.parse(host.text(SETTINGS)!)).toEqual({
      windowState: null,
      recentProjects: ['/plans/a.json'],
      hasOpenedBefore: true,
      theme: 'dark',
      extra: { a: [1] },
    });
    expect(Object.keys(JSON.parse(host.text(SETTINGS)!))).toEqual([
      'windowState',
      'recentProjects',
      'hasOpenedBefore',
      'theme',
      'extra',
    ]);
  });

  test.each([
    ['not JSON', '{"hasOpenedBefore": tru'],
    [
      'nested 100,000 levels deep',
      `{"hasOpenedBefore":true,"x":${'['.repeat(1e5)}${']'.repeat(1e5)}}`,
    ],
    ['a list', '[true]'],
    ['null', 'null'],
  ])('a settings file that is %s leaves the defaults and is overwritten later', async (_, text) => {
    const store = await loadedStore(text);
    expect(errors).toHaveBeenCalledWith('Failed to initialize app config:', expect.any(String));
    expect(store.isAppConfigReady()).toBe(true);
    expect(store.getHasOpenedBefore()).toBe(false);
    await store.setHasOpenedBefore(true);
    expect(JSON.parse(host.text(SETTINGS)!)).toEqual({
      windowState: null,
      recentProjects: [],
      hasOpenedBefore: true,
    });
  });

  test.each([['"a.json"'], ['{"0":"a.json"}'], ['["a.json", 3]'], ['null']])(
    'a recentProjects of %s is read as an empty list and the list keeps working',
    async (recent) => {
      const store = await loadedStore(`{"recentProjects":${recent},"hasOpenedBefore":true}`);
      expect(store.getRecentProjects()).toEqual([]);
      expect(store.getHasOpenedBefore()).toBe(true);
      await store.addRecentProject('/b.json');
      expect(store.getRecentProjects()).toEqual(['/b.json']);
      expect(errors).not.toHaveBeenCalled();
    },
  );

  test('a stored window state and recent list are read back', async () => {
    const state = { x: -8, y: 20.5, width: 1280, height: 800, maximized: false };
    const store = await loadedStore(JSON.stringify({ windowState: state, recentProjects: ['/a'] }));
    expect(store.getWindowState()).toEqual(state);
    expect(store.getRecentProjects()).toEqual(['/a']);
  });

  test.each([
    ['resolving the directory', 'resolveAppDataDirectory', false],
    ['testing for the directory', 'fileExists', true],
    ['creating the directory', 'makeDirectory', true],
  ] as const)('a failure %s is logged; the path stays known: %s', async (_, op, pathKnown) => {
    host.fail(op, `${op} failed`);
    const store = await loadedStore();
    expect(errors).toHaveBeenCalledWith('Failed to initialize app config:', `${op} failed`);
    expect(store.isAppConfigReady()).toBe(true);
    host.directories.add(DIRECTORY);
    await store.setHasOpenedBefore(true);
    expect(store.getHasOpenedBefore()).toBe(true);
    expect(host.text(SETTINGS) !== undefined).toBe(pathKnown);
  });

  test('an unreadable settings file is logged and overwritten by the first change', async () => {
    host.fail('loadTextFile', 'failed to read file as text at path: x with error: EIO');
    const store = await loadedStore('{"hasOpenedBefore":true}');
    expect(errors).toHaveBeenCalledWith(
      'Failed to initialize app config:',
      'failed to read file as text at path: x with error: EIO',
    );
    expect(store.getHasOpenedBefore()).toBe(false);
    await store.saveWindowState({ x: 0, y: 0, width: 800, height: 800, maximized: false });
    expect(JSON.parse(host.text(SETTINGS)!).hasOpenedBefore).toBe(false);
  });

  test('changes made before the file is read stay in memory and are replaced by the file', async () => {
    const store = await freshStore('{"recentProjects":["/from-file.json"]}');
    await store.addRecentProject('/early.json');
    expect(store.getRecentProjects()).toEqual(['/early.json']);
    expect(host.operations()).not.toContain('storeTextFile');
    await store.initAppConfig();
    expect(store.getRecentProjects()).toEqual(['/from-file.json']);
  });

  test('a second run after the first has ended does nothing', async () => {
    const store = await loadedStore();
    const callsAfterFirst = host.calls.length;
    await store.initAppConfig();
    expect(host.calls.length).toBe(callsAfterFirst);
  });
});

describe('recent documents', () => {
  test('eleven saves keep the ten newest; reopening a listed path moves it to the front', async () => {
    const store = await loadedStore();
    for (let n = 1; n <= 11; n++) await store.addRecentProject(`/plans/${n}.json`);
    const recent = store.getRecentProjects();
    expect(recent).toHaveLength(10);
    expect(recent[0]).toBe('/plans/11.json');
    expect(recent).not.toContain('/plans/1.json');
    await store.addRecentProject('/plans/5.json');
    expect(store.getRecentProjects()[0]).toBe('/plans/5.json');
    expect(store.getRecentProjects().filter((p) => p === '/plans/5.json')).toHaveLength(1);
    expect(JSON.parse(host.text(SETTINGS)!).recentProjects).toEqual(store.getRecentProjects());
  });

  test('paths are compared as exact texts', async () => {
    const store = await loadedStore();
    await store.addRecentProject('/Plans/a.json');
    await store.addRecentProject('/plans/a.json');
    expect(store.getRecentProjects()).toEqual(['/plans/a.json', '/Plans/a.json']);
  });

  test('removing writes the file even when nothing was removed; clearing empties the list', async () => {
    const store = await loadedStore();
    await store.addRecentProject('/a.json');
    const writes = () => host.operations().filter((op) => op === 'storeTextFile').length;
    await store.removeRecentProject('/missing.json');
    expect(writes()).toBe(2);
    await store.removeRecentProject('/a.json');
    expect(store.getRecentProjects()).toEqual([]);
    await store.addRecentProject('/b.json');
    await store.clearRecentProjects();
    expect(JSON.parse(host.text(SETTINGS)!).recentProjects).toEqual([]);
  });

  test('a list a getter returned is never changed afterwards', async () => {
    const store = await loadedStore();
    await store.addRecentProject('/a.json');
    const before = store.getRecentProjects();
    await store.addRecentProject('/b.json');
    expect(before).toEqual(['/a.json']);
  });
});

describe('two windows sharing the settings file', () => {
  /** The other window writes its settings: its entry in front of what it read at start. */
  function otherWindowWrites(recentProjects: string[]): void {
    const text = JSON.stringify({ windowState: null, recentProjects, hasOpenedBefore: true });
    host.files.set(SETTINGS, new TextEncoder().encode(text));
  }

  test.each([
    [
      'an opened path',
      (store: Store) => store.addRecentProject('/mine.json'),
      ['/mine.json', '/theirs.json', '/both.json'],
    ],
    ['a removed path', (store: Store) => store.removeRecentProject('/both.json'), ['/theirs.json']],
    [
      'the window geometry',
      (store: Store) =>
        store.saveWindowState({ x: 0, y: 0, width: 900, height: 800, maximized: false }),
      ['/theirs.json', '/both.json'],
    ],
  ])(
    'a write of %s keeps the entries the other window wrote meanwhile',
    async (_what, write, expected) => {
      const store = await loadedStore('{"recentProjects":["/both.json"]}');
      otherWindowWrites(['/theirs.json', '/both.json']);
      await write(store);
      expect(JSON.parse(host.text(SETTINGS)!).recentProjects).toEqual(expected);
      expect(store.getRecentProjects()).toEqual(expected);
    },
  );

  test("a settings file that cannot be read again is written from this window's list", async () => {
    const store = await loadedStore('{"recentProjects":["/both.json"]}');
    host.files.set(SETTINGS, new TextEncoder().encode('{ not json'));
    await store.addRecentProject('/mine.json');
    expect(JSON.parse(host.text(SETTINGS)!).recentProjects).toEqual(['/mine.json', '/both.json']);
  });
});

describe('persistAppConfig', () => {
  test('a failed write is logged and the change stays in memory', async () => {
    const store = await loadedStore();
    host.fail('storeTextFile', 'failed to write bytes to file at path: x with error: full');
    await expect(
      store.saveWindowState({ x: 1, y: 2, width: 3, height: 4, maximized: true }),
    ).resolves.toBeUndefined();
    expect(errors).toHaveBeenCalledWith(
      'Failed to persist app config:',
      'failed to write bytes to file at path: x with error: full',
    );
    expect(store.getWindowState()).toEqual({ x: 1, y: 2, width: 3, height: 4, maximized: true });
  });

  test('two quick changes reach the file one after the other, the last one winning', async () => {
    const store = await loadedStore();
    const release = host.hold('storeTextFile');
    const first = store.addRecentProject('/a.json');
    const second = store.setHasOpenedBefore(true);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(host.operations().filter((op) => op === 'storeTextFile')).toHaveLength(1);
    release();
    await Promise.all([first, second]);
    expect(JSON.parse(host.text(SETTINGS)!)).toEqual({
      windowState: null,
      recentProjects: ['/a.json'],
      hasOpenedBefore: true,
    });
  });
});
