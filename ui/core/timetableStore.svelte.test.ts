import { flushSync } from 'svelte';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { trackLayout } from './overlapEngine';
import { differsFromSaved } from './savedSnapshot';
import * as firstStore from './timetableStore.svelte';
import { serialiseDocument } from './testing/overlapReference';
import { benchmarkDocument, seededRandom } from './testing/scheduleFixtures';
import type { Block, Track, TrackLayout } from './timetableTypes';

// Spied on, to count how often the store works out a layout and compares with the saved state.
vi.mock('./overlapEngine', async (original) => {
  const actual = await original<typeof import('./overlapEngine')>();
  return { ...actual, trackLayout: vi.fn(actual.trackLayout) };
});
vi.mock('./savedSnapshot', async (original) => {
  const actual = await original<typeof import('./savedSnapshot')>();
  return { ...actual, differsFromSaved: vi.fn(actual.differsFromSaved) };
});

type Store = typeof import('./timetableStore.svelte');

let store: Store;

// Every test starts from a freshly loaded module, i.e. from the start-up state.
beforeEach(async () => {
  vi.resetModules();
  store = await import('./timetableStore.svelte');
});

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function firstTrackId(): string {
  return (store.getTracks()[0] as Track).id;
}

function addBlockAt(startMinutes: number, endMinutes: number, title = 'Talk'): Block {
  return store.addBlock({
    trackId: firstTrackId(),
    title,
    startMinutes,
    endMinutes,
    status: 'planned',
  });
}

/** The store's current document parts. */
function loadedParts(): Parameters<Store['replaceDocument']>[0] {
  return {
    config: store.getConfig(),
    tracks: store.getTracks(),
    blocks: store.getAllBlocks(),
    days: store.getDays(),
    currentDay: store.getCurrentDay(),
  };
}

/** A document as a file would bring it, with fields this program does not know. */
function loadDocument() {
  store.replaceDocument({
    config: { startHour: 8, endHour: 20, timeResolution: 30, pixelsPerHour: 80, theme: 'dark' },
    tracks: [
      { id: 'a', name: 'Main', order: 0, colour: 'red', dayConfigs: { Mon: { endHour: 18 } } },
      { id: 'b', name: 'Side', order: 5 },
    ],
    blocks: [
      {
        id: 'x',
        trackId: 'a',
        title: 'Keynote',
        startMinutes: 540,
        endMinutes: 600,
        day: 'Mon',
        tag: 1,
      },
      { id: 'y', trackId: 'b', title: 'Panel', startMinutes: 600, endMinutes: 660, day: 'Tue' },
      { id: 'z', trackId: 'a', title: 'Lunch', startMinutes: 720, endMinutes: 780, day: 'Tue' },
    ],
    days: ['Mon', 'Tue'],
    currentDay: 'Mon',
  } as Parameters<Store['replaceDocument']>[0]);
  store.markSaved('/docs/festival.json');
}

describe('start-up', () => {
  test('one track "Track 1", the day "Day 1", no file, saved', () => {
    const tracks = store.getTracks();
    expect(tracks).toHaveLength(1);
    expect(Object.keys(tracks[0] as Track)).toEqual(['id', 'name', 'order']);
    expect(tracks[0]).toMatchObject({ name: 'Track 1', order: 0 });
    expect((tracks[0] as Track).id).toMatch(UUID_V4);
    expect(store.getDays()).toEqual(['Day 1']);
    expect(store.getCurrentDay()).toBe('Day 1');
    expect(store.getAllBlocks()).toEqual([]);
    expect(store.getConfig()).toEqual(store.DEFAULT_CONFIG);
    expect(store.getConfig()).not.toBe(store.DEFAULT_CONFIG);
    expect(store.getCurrentFilePath()).toBeNull();
    expect(store.hasUnsavedChanges()).toBe(false);
    expect(store.isBlockEditorOpen()).toBe(false);
    expect(store.getDefaultBlockDuration()).toBe(store.DEFAULT_BLOCK_DURATION);
    expect(store.getGlobalTimeRange()).toEqual({ startHour: 12, endHour: 24 });
  });

  test('every start gives "Track 1" a new id', async () => {
    const first = firstTrackId();
    vi.resetModules();
    const again: Store = await import('./timetableStore.svelte');
    expect((again.getTracks()[0] as Track).id).not.toBe(first);
  });
});

describe('copy-on-write', () => {
  test('a list or record that a getter returned never changes', () => {
    const block = addBlockAt(600, 660);
    const tracks = store.getTracks();
    const blocks = store.getAllBlocks();
    const dayBlocks = store.getCurrentDayBlocks();
    const days = store.getDays();
    const config = store.getConfig();
    const snapshot = JSON.stringify({ tracks, blocks, dayBlocks, days, config });

    store.addTrack('Track 2');
    store.renameTrack(firstTrackId(), 'Main');
    store.updateTrackTime(firstTrackId(), 'endHour', 20, 'Day 1');
    store.updateBlock(block.id, { endMinutes: 700, meta: 'note' });
    addBlockAt(700, 760);
    store.addDay('Day 2');
    store.renameDay('Day 1', 'Monday');
    store.updateConfig({ pixelsPerHour: 120 });
    store.deleteTrack('nothing');

    expect(JSON.stringify({ tracks, blocks, dayBlocks, days, config })).toBe(snapshot);
  });

  test('records that do not change are carried over as the same objects', () => {
    const first = addBlockAt(600, 660);
    const second = addBlockAt(700, 760);
    store.updateBlock(second.id, { endMinutes: 800 });
    expect(store.getAllBlocks()[0]).toBe(first);
    expect(store.getAllBlocks()[1]).not.toBe(second);
  });
});

describe('unsaved changes by content', () => {
  test.each<[string, (s: Store) => void, (s: Store) => void]>([
    [
      'zooming',
      (s) => s.updateConfig({ pixelsPerHour: 100 }),
      (s) => s.updateConfig({ pixelsPerHour: 80 }),
    ],
    [
      'selecting another day',
      (s) => {
        s.addDay('Day 2');
        s.markSaved();
        s.setCurrentDay('Day 2');
      },
      (s) => s.setCurrentDay('Day 1'),
    ],
    [
      'renaming a track',
      (s) => s.renameTrack(firstTrackId(), 'Main'),
      (s) => s.renameTrack(firstTrackId(), 'Track 1'),
    ],
    [
      'resizing a block',
      (s) => {
        addBlockAt(600, 660);
        s.markSaved();
        s.updateBlock((s.getAllBlocks()[0] as Block).id, { endMinutes: 675 });
      },
      (s) => s.updateBlock((s.getAllBlocks()[0] as Block).id, { endMinutes: 660 }),
    ],
  ])('%s makes the document dirty, taking it back by hand makes it clean', (_, change, undo) => {
    change(store);
    expect(store.hasUnsavedChanges()).toBe(true);
    undo(store);
    expect(store.hasUnsavedChanges()).toBe(false);
  });

  test('a block deleted and made again with equal content is a change (new id)', () => {
    const block = addBlockAt(600, 660);
    store.markSaved();
    store.deleteBlock(block.id);
    addBlockAt(600, 660);
    expect(store.hasUnsavedChanges()).toBe(true);
  });

  test('a replaced document with equal content is clean', () => {
    loadDocument();
    const copy = JSON.parse(
      JSON.stringify({
        config: store.getConfig(),
        tracks: store.getTracks(),
        blocks: store.getAllBlocks(),
        days: store.getDays(),
        currentDay: store.getCurrentDay(),
      }),
    ) as Parameters<Store['replaceDocument']>[0];
    store.replaceDocument(copy);
    expect(store.hasUnsavedChanges()).toBe(false);
    store.replaceDocument({ ...copy, blocks: copy.blocks.slice(1) });
    expect(store.hasUnsavedChanges()).toBe(true);
  });

  test('the default block duration, the block editor and the path are not part of the document', () => {
    store.setDefaultBlockDuration(30);
    store.openNewBlockEditor(firstTrackId(), 600, 30);
    store.markSaved('/tmp/a.json');
    store.markSaved();
    expect(store.hasUnsavedChanges()).toBe(false);
    expect(store.getDefaultBlockDuration()).toBe(30);
  });

  test.each([
    [undefined, '/docs/a.json'],
    ['', '/docs/a.json'],
    ['/docs/b.json', '/docs/b.json'],
  ])('markSaved(%j) after a save to /docs/a.json leaves the path %s', (path, expected) => {
    store.markSaved('/docs/a.json');
    store.updateConfig({ timeResolution: 30 });
    store.markSaved(path);
    expect(store.getCurrentFilePath()).toBe(expected);
    expect(store.hasUnsavedChanges()).toBe(false);
  });

  test('clearCurrentFilePath forgets the path', () => {
    store.markSaved('/docs/a.json');
    store.clearCurrentFilePath();
    expect(store.getCurrentFilePath()).toBeNull();
  });
});

describe('tracks', () => {
  test('addTrack numbers by the count before it and allows repeated names', () => {
    loadDocument();
    const added = store.addTrack('Main');
    expect(added.order).toBe(2);
    expect(store.getTracks().map((t) => t.name)).toEqual(['Main', 'Side', 'Main']);
    expect(store.getTracks()[2]).toBe(added);
  });

  test('deleteTrack removes its blocks on every day and renumbers the rest', () => {
    loadDocument();
    store.addTrack('Third');
    store.deleteTrack('a');
    expect(store.getTracks().map((t) => [t.id, t.order])).toEqual([
      ['b', 0],
      [(store.getTracks()[1] as Track).id, 1],
    ]);
    expect(store.getAllBlocks().map((b) => b.id)).toEqual(['y']);
  });

  test('deleteTrack renumbers even when no track has the id', () => {
    loadDocument();
    store.deleteTrack('none');
    expect(store.getTracks().map((t) => t.order)).toEqual([0, 1]);
    expect(store.getTracks()[0]).toMatchObject({ colour: 'red' });
  });

  test('renameTrack and updateTrackTime with an unknown id change nothing', () => {
    const tracks = store.getTracks();
    store.renameTrack('none', 'X');
    store.updateTrackTime('none', 'startHour', 8, 'Day 1');
    expect(store.getTracks()).toBe(tracks);
  });

  test('updateTrackTime writes the day window, or the track hours without a day', () => {
    const id = firstTrackId();
    store.updateTrackTime(id, 'endHour', 20, 'Day 1');
    store.updateTrackTime(id, 'startHour', 9, 'Day 1');
    store.updateTrackTime(id, 'startHour', 7);
    store.updateTrackTime(id, 'endHour', 22, '');
    const track = store.getTracks()[0] as Track;
    expect(Object.keys(track)).toEqual([
      'id',
      'name',
      'order',
      'dayConfigs',
      'startHour',
      'endHour',
    ]);
    expect(Object.keys(track.dayConfigs?.['Day 1'] ?? {})).toEqual(['endHour', 'startHour']);
    expect(track).toMatchObject({
      startHour: 7,
      endHour: 22,
      dayConfigs: { 'Day 1': { startHour: 9, endHour: 20 } },
    });
    expect(store.getGlobalTimeRange()).toEqual({ startHour: 9, endHour: 20 });
  });

  test('a day called "__proto__" gets a window like any other day', () => {
    store.updateTrackTime(firstTrackId(), 'startHour', 9, '__proto__');
    const track = store.getTracks()[0] as Track;
    expect(JSON.stringify(track.dayConfigs)).toBe('{"__proto__":{"startHour":9}}');
  });
});

describe('days', () => {
  test('addDay appends without selecting and ignores a known name; setCurrentDay needs a known name', () => {
    store.addDay('Day 2');
    store.addDay('Day 1');
    expect(store.getDays()).toEqual(['Day 1', 'Day 2']);
    expect(store.getCurrentDay()).toBe('Day 1');
    store.setCurrentDay('Day 9');
    expect(store.getCurrentDay()).toBe('Day 1');
    store.setCurrentDay('Day 2');
    expect(store.getCurrentDay()).toBe('Day 2');
  });

  test.each([
    ['Mon', 'Mon'],
    ['Mon', 'Tue'],
  ])('renameDay(%s, %s) changes nothing', (from, to) => {
    loadDocument();
    const before = [store.getDays(), store.getAllBlocks(), store.getTracks()];
    store.renameDay(from, to);
    expect([store.getDays(), store.getAllBlocks(), store.getTracks()]).toEqual(before);
    expect(store.hasUnsavedChanges()).toBe(false);
  });

  test('renameDay moves the blocks, the track windows and the selection', () => {
    loadDocument();
    const [, panel, lunch] = store.getAllBlocks();
    const side = store.getTracks()[1];
    store.renameDay('Mon', 'Monday');
    expect(store.getDays()).toEqual(['Monday', 'Tue']);
    expect(store.getCurrentDay()).toBe('Monday');
    expect(store.getAllBlocks().map((b) => b.day)).toEqual(['Monday', 'Tue', 'Tue']);
    expect(Object.keys(store.getAllBlocks()[0] as Block)).toEqual([
      'id',
      'trackId',
      'title',
      'startMinutes',
      'endMinutes',
      'day',
      'tag',
    ]);
    expect(store.getAllBlocks()[1]).toBe(panel);
    expect(store.getAllBlocks()[2]).toBe(lunch);
    expect(store.getTracks()[0]).toMatchObject({
      colour: 'red',
      dayConfigs: { Monday: { endHour: 18 } },
    });
    expect(store.getTracks()[1]).toBe(side);
    expect(store.getCurrentDayBlocks().map((b) => b.id)).toEqual(['x']);
  });

  test('renameDay keeps the window in its place and replaces one left under the new name', () => {
    store.updateTrackTime(firstTrackId(), 'startHour', 6, 'Ghost');
    store.updateTrackTime(firstTrackId(), 'startHour', 9, 'Day 1');
    store.updateTrackTime(firstTrackId(), 'startHour', 10, 'Later');
    store.renameDay('Day 1', 'Ghost');
    expect((store.getTracks()[0] as Track).dayConfigs).toEqual({
      Ghost: { startHour: 9 },
      Later: { startHour: 10 },
    });
    expect(Object.keys((store.getTracks()[0] as Track).dayConfigs ?? {})).toEqual([
      'Ghost',
      'Later',
    ]);
  });
});

describe('blocks', () => {
  test('addBlock puts the block on the selected day with its fields in order', () => {
    store.addDay('Day 2');
    store.setCurrentDay('Day 2');
    const block = store.addBlock({
      trackId: firstTrackId(),
      title: 'Talk',
      startMinutes: 600,
      endMinutes: 660,
      status: 'confirmed',
      meta: 'Room 4',
    });
    expect(block.id).toMatch(UUID_V4);
    expect(Object.keys(block)).toEqual([
      'id',
      'trackId',
      'title',
      'startMinutes',
      'endMinutes',
      'status',
      'meta',
      'day',
    ]);
    expect(block.day).toBe('Day 2');
    expect(Object.keys(addBlockAt(700, 760))).not.toContain('meta');
  });

  test('updateBlock lays the patch over the block in its place', () => {
    loadDocument();
    const updated = store.updateBlock('x', { title: 'Opening', status: 'warning', meta: 'Hall' });
    expect(store.getAllBlocks()[0]).toBe(updated);
    expect(JSON.stringify(updated)).toBe(
      '{"id":"x","trackId":"a","title":"Opening","startMinutes":540,"endMinutes":600,"day":"Mon","tag":1,"status":"warning","meta":"Hall"}',
    );
  });

  test('a patch field present without a value removes the field', () => {
    const block = store.addBlock({
      trackId: firstTrackId(),
      title: 'Talk',
      startMinutes: 600,
      endMinutes: 660,
      status: 'planned',
      meta: 'Room 4',
    });
    const updated = store.updateBlock(block.id, {
      title: 'Talk',
      startMinutes: 600,
      endMinutes: 690,
      status: 'planned',
      meta: undefined,
    });
    expect(updated && Object.keys(updated)).toEqual([
      'id',
      'trackId',
      'title',
      'startMinutes',
      'endMinutes',
      'status',
      'day',
    ]);
    expect(store.updateBlock(block.id, {})).toBe(updated);
  });

  test('a patch cannot change the id or the day', () => {
    const block = addBlockAt(600, 660);
    store.updateBlock(block.id, { id: 'other', day: 'Day 9', endMinutes: 700 } as never);
    expect(store.getAllBlocks()[0]).toMatchObject({ id: block.id, day: 'Day 1', endMinutes: 700 });
  });

  test('an unknown id: updateBlock answers null, deleteBlock false, nothing changes', () => {
    addBlockAt(600, 660);
    const blocks = store.getAllBlocks();
    expect(store.updateBlock('none', { endMinutes: 1 })).toBeNull();
    expect(store.deleteBlock('none')).toBe(false);
    expect(store.getAllBlocks()).toBe(blocks);
  });

  test('deleteBlock removes every block with the id', () => {
    store.replaceDocument({
      config: store.getConfig(),
      tracks: store.getTracks(),
      blocks: [
        { id: 'd', trackId: 't', title: '', startMinutes: 0, endMinutes: 1, day: 'Day 1' },
        { id: 'e', trackId: 't', title: '', startMinutes: 0, endMinutes: 1, day: 'Day 1' },
        { id: 'd', trackId: 't', title: '', startMinutes: 2, endMinutes: 3, day: 'Day 1' },
      ],
      days: store.getDays(),
      currentDay: store.getCurrentDay(),
    });
    expect(store.deleteBlock('d')).toBe(true);
    expect(store.getAllBlocks().map((b) => b.id)).toEqual(['e']);
  });

  test('in a long list the first block with an id is found, updated and deleted with the rest', () => {
    const many: Block[] = Array.from({ length: 1300 }, (_, i) => ({
      id: i === 900 || i === 1200 ? 'twin' : `b${i}`,
      trackId: 't',
      title: `${i}`,
      startMinutes: i,
      endMinutes: i + 1,
      day: i % 2 ? 'Day 1' : 'Day 2',
    }));
    store.replaceDocument({ ...loadedParts(), blocks: many });
    expect(store.getBlock('twin')?.title).toBe('900');
    store.updateBlock('twin', { title: 'first' });
    expect(
      store
        .getAllBlocks()
        .map((b) => b.title)
        .filter((t) => t === 'first' || t === '1200'),
    ).toEqual(['first', '1200']);
    expect(store.getCurrentDayBlocks()).toHaveLength(650);
    expect(store.getBlockCount()).toBe(1300);
    expect(store.deleteBlock('twin')).toBe(true);
    expect(store.getAllBlocks()).toHaveLength(1298);
    expect(store.getBlockCount()).toBe(1298);
    expect(store.getBlock('b1299')?.title).toBe('1299');
  });

  test('getCurrentDayBlocks lists blocks in the order made, a resized one keeps its place', () => {
    const late = addBlockAt(900, 960, 'late');
    addBlockAt(600, 660, 'early');
    store.updateBlock(late.id, { startMinutes: 500 });
    expect(store.getCurrentDayBlocks().map((b) => b.title)).toEqual(['late', 'early']);
  });

  test('getBlock finds the first block with the id', () => {
    const block = addBlockAt(600, 660);
    expect(store.getBlock(block.id)).toBe(block);
    expect(store.getBlock('none')).toBeUndefined();
  });
});

test('updateConfig lays the fields over the config, new ones after the others', () => {
  store.updateConfig({ startHour: 8, endHour: 26 });
  store.updateConfig({ zoomLock: true } as never);
  expect(JSON.stringify(store.getConfig())).toBe(
    '{"startHour":8,"endHour":26,"timeResolution":15,"pixelsPerHour":80,"zoomLock":true}',
  );
});

test('the block editor edits one block or prepares one new block', () => {
  const id = firstTrackId();
  store.openNewBlockEditor(id, 600);
  expect([
    store.getNewBlockTrackId(),
    store.getNewBlockStartMinutes(),
    store.getNewBlockDuration(),
  ]).toEqual([id, 600, null]);
  expect(store.isBlockEditorOpen()).toBe(true);
  store.openBlockEditor('b1');
  expect([
    store.getEditingBlockId(),
    store.getNewBlockTrackId(),
    store.getNewBlockStartMinutes(),
  ]).toEqual(['b1', null, null]);
  store.openNewBlockEditor(id, 630, 45);
  expect([store.getEditingBlockId(), store.getNewBlockDuration()]).toEqual([null, 45]);
  store.closeBlockEditor();
  expect(store.isBlockEditorOpen()).toBe(false);
  expect(store.getNewBlockDuration()).toBeNull();
});

test('views that read getters follow every change', () => {
  // The module loaded with this file shares its Svelte runtime with the effects below.
  store = firstStore;
  const seen: [boolean, number, number][] = [];
  const stop = $effect.root(() => {
    const dirty = $derived(store.hasUnsavedChanges());
    const count = $derived(store.getCurrentDayBlocks().length);
    const start = $derived(store.getGlobalTimeRange().startHour);
    $effect(() => {
      seen.push([dirty, count, start]);
    });
  });
  flushSync();
  addBlockAt(600, 660);
  flushSync();
  store.updateTrackTime(firstTrackId(), 'startHour', 9, 'Day 1');
  flushSync();
  store.markSaved();
  flushSync();
  stop();
  expect(seen).toEqual([
    [false, 0, 12],
    [true, 1, 12],
    [true, 1, 9],
    [false, 1, 9],
  ]);
});

describe('one track’s blocks on one day', () => {
  function twoTracks() {
    store.replaceDocument({
      config: store.getConfig(),
      tracks: [
        { id: 'a', name: 'A', order: 0 },
        { id: 'b', name: 'B', order: 1 },
      ],
      blocks: [
        { id: 'a1', trackId: 'a', title: 'a1', startMinutes: 600, endMinutes: 660, day: 'Day 1' },
        { id: 'b1', trackId: 'b', title: 'b1', startMinutes: 600, endMinutes: 660, day: 'Day 1' },
        { id: 'a2', trackId: 'a', title: 'a2', startMinutes: 700, endMinutes: 760, day: 'Day 1' },
        { id: 'a3', trackId: 'a', title: 'a3', startMinutes: 700, endMinutes: 760, day: 'Day 2' },
      ],
      days: ['Day 1', 'Day 2'],
      currentDay: 'Day 1',
    });
  }
  const ids = (blocks: readonly Block[]) => blocks.map((b) => b.id);

  test('lists a track’s blocks of the day in store order; an update replaces only its list', () => {
    twoTracks();
    const side = store.getTrackDayBlocks('Day 1', 'b');
    expect(ids(store.getTrackDayBlocks('Day 1', 'a'))).toEqual(['a1', 'a2']);
    expect(ids(store.getTrackDayBlocks('Day 2', 'a'))).toEqual(['a3']);
    expect(store.getTrackDayBlocks('Day 2', 'b')).toEqual([]);
    store.updateBlock('a2', { endMinutes: 790 });
    expect(store.getTrackDayBlocks('Day 1', 'b')).toBe(side);
    expect(store.getTrackDayBlocks('Day 1', 'a').map((b) => b.endMinutes)).toEqual([660, 790]);
  });

  test('a move to another track puts the block among its blocks at its place in store order', () => {
    twoTracks();
    store.updateBlock('a1', { trackId: 'b' });
    expect(ids(store.getTrackDayBlocks('Day 1', 'a'))).toEqual(['a2']);
    expect(ids(store.getTrackDayBlocks('Day 1', 'b'))).toEqual(['a1', 'b1']);
    expect(ids(store.getAllBlocks())).toEqual(['a1', 'b1', 'a2', 'a3']);
  });

  test('a track’s layout holds only its own overlaps, whatever the other tracks hold', () => {
    twoTracks();
    store.addBlock({
      trackId: 'b',
      title: 'b2',
      startMinutes: 630,
      endMinutes: 690,
      status: 'planned',
    });
    const side = store.getTrackDayLayout('Day 1', 'b');
    expect(side.overlaps).toEqual([{ trackId: 'b', startMinutes: 630, endMinutes: 660 }]);
    expect([...side.overlappingIds].sort()).toEqual(['b1', side.blocksByStart[1]!.id].sort());
    // a1 lies at the time of b1, in another track.
    const main = store.getTrackDayLayout('Day 1', 'a');
    expect([main.overlaps, [...main.overlappingIds]]).toEqual([[], []]);
    expect(ids(main.blocksByStart)).toEqual(['a1', 'a2']);
    expect(store.getTrackDayLayout('Day 2', 'b')).toEqual(trackLayout([]));
  });

  test('a track’s layout is worked out once per change of its own list, and for no other', () => {
    store = firstStore;
    twoTracks();
    const seen: Record<string, TrackLayout[]> = { a: [], b: [] };
    const stop = $effect.root(() => {
      for (const trackId of ['a', 'b']) {
        $effect(() => {
          seen[trackId]!.push(store.getTrackDayLayout('Day 1', trackId));
        });
      }
    });
    flushSync();
    const layouts = vi.mocked(trackLayout);
    layouts.mockClear();
    store.updateBlock('b1', { endMinutes: 700 });
    flushSync();
    store.updateBlock('b1', { endMinutes: 715 });
    flushSync();
    expect(layouts).toHaveBeenCalledTimes(2);
    expect(store.getTrackDayLayout('Day 1', 'b')).toBe(seen.b!.at(-1));
    expect(layouts).toHaveBeenCalledTimes(2);
    stop();
    expect([seen.a!.length, seen.b!.length]).toEqual([1, 3]);
    expect(seen.b!.at(-1)!.layouts.get('b1')).toEqual({
      blockId: 'b1',
      column: 0,
      totalColumns: 1,
    });
  });

  test('a view reading a track’s list runs again only when that list changes', () => {
    store = firstStore;
    twoTracks();
    const seen: string[][] = [];
    const stop = $effect.root(() => {
      $effect(() => {
        seen.push(ids(store.getTrackDayBlocks('Day 2', 'b')));
      });
    });
    flushSync();
    store.updateBlock('a1', { endMinutes: 700 });
    flushSync();
    store.setCurrentDay('Day 2');
    store.addBlock({
      trackId: 'b',
      title: 'new',
      startMinutes: 0,
      endMinutes: 30,
      status: 'planned',
    });
    flushSync();
    stop();
    expect(seen.map((list) => list.length)).toEqual([0, 1]);
  });
});

describe('what an update of one block wakes', () => {
  function oneTrack() {
    store = firstStore;
    store.replaceDocument({
      config: store.getConfig(),
      tracks: [{ id: 'a', name: 'A', order: 0 }],
      blocks: [
        { id: 'x', trackId: 'a', title: 'x', startMinutes: 600, endMinutes: 660, day: 'Day 1' },
        { id: 'y', trackId: 'a', title: 'y', startMinutes: 700, endMinutes: 760, day: 'Day 1' },
      ],
      days: ['Day 1'],
      currentDay: 'Day 1',
    });
    store.markSaved();
  }

  test('its readers share one comparison with the saved document', () => {
    oneTrack();
    const answers: boolean[] = [];
    // The title bar and the toolbar both show whether there are unsaved changes.
    const stop = $effect.root(() => {
      $effect(() => void answers.push(store.hasUnsavedChanges()));
      $effect(() => void answers.push(store.hasUnsavedChanges()));
    });
    flushSync();
    const comparisons = vi.mocked(differsFromSaved);
    comparisons.mockClear();
    store.updateBlock('x', { endMinutes: 675 });
    flushSync();
    expect(comparisons).toHaveBeenCalledOnce();
    expect(answers).toEqual([false, false, true, true]);
    stop();
  });

  test('neither the block count nor the readers of other blocks', () => {
    oneTrack();
    const runs = { count: 0, x: 0, y: 0 };
    const stop = $effect.root(() => {
      $effect(() => void (store.getBlockCount(), runs.count++));
      $effect(() => void (store.getBlock('x'), runs.x++));
      $effect(() => void (store.getBlock('y'), runs.y++));
    });
    flushSync();
    store.updateBlock('x', { endMinutes: 675 });
    flushSync();
    expect(runs).toEqual({ count: 1, x: 2, y: 1 });
    store.deleteBlock('y');
    flushSync();
    expect(runs).toEqual({ count: 2, x: 2, y: 2 });
    expect(store.getBlock('y')).toBeUndefined();
    stop();
  });
});

test.each([1, 2, 3, 4, 5, 6])(
  'hasUnsavedChanges agrees with comparing whole serialisations (seed %i)',
  (seed) => {
    const random = seededRandom(seed);
    const current = () =>
      serialiseDocument({
        config: store.getConfig(),
        tracks: store.getTracks(),
        blocks: store.getAllBlocks(),
        days: store.getDays(),
        currentDay: store.getCurrentDay(),
      });
    // Large enough for the blocks to be held in several chunks.
    store.replaceDocument(benchmarkDocument(300, seed));
    const all = store.getAllBlocks();
    const ids = [0, 1, 700, 1100, 1499].map((i) => (all[i] as Block).id);
    let savedText = current();
    store.markSaved();
    const choice = <T>(items: readonly T[]) => items[Math.floor(random() * items.length)] as T;
    const operations = [
      () => store.updateBlock(choice(ids), { endMinutes: choice([660, 675, 720]) }),
      () => store.updateBlock(choice(ids), { meta: choice(['a', undefined]) }),
      () => store.updateConfig({ pixelsPerHour: choice([80, 100]) }),
      () => store.setCurrentDay(choice(['Day 1', 'Day 2'])),
      () => store.renameTrack(firstTrackId(), choice(['Stage 1', 'Main'])),
      () => store.updateTrackTime(firstTrackId(), 'endHour', choice([20, 22]), 'Day 2'),
      () => ids.push(addBlockAt(600, 660).id),
      () => store.deleteBlock(choice(ids)),
      () => {
        store.markSaved();
        savedText = current();
      },
    ];
    let dirtySeen = 0;
    for (let step = 0; step < 200; step++) {
      choice(operations)();
      const expected = current() !== savedText;
      expect(store.hasUnsavedChanges()).toBe(expected);
      expect(store.getCurrentDayBlocks()).toEqual(
        store.getAllBlocks().filter((b) => b.day === store.getCurrentDay()),
      );
      if (expected) dirtySeen++;
    }
    expect(dirtySeen).toBeGreaterThan(20);
    expect(dirtySeen).toBeLessThan(195);
  },
);
