import { describe, expect, test } from 'vitest';
import { applyRecentEdit, MAX_RECENT_PROJECTS, type RecentEdit } from './recentProjects';

const numbered = (count: number) => Array.from({ length: count }, (_, n) => `/plans/${n}.json`);

describe('applyRecentEdit', () => {
  // `onDisk` is what the settings file holds when this window writes: the other window's
  // entries are there, and this window's edit is laid over them.
  test.each<[string, string[], RecentEdit | undefined, string[]]>([
    [
      'a path goes in front of the file’s list',
      ['/theirs.json', '/old.json'],
      { put: '/mine.json' },
      ['/mine.json', '/theirs.json', '/old.json'],
    ],
    [
      'a path already listed moves to the front, once',
      ['/theirs.json', '/mine.json'],
      { put: '/mine.json' },
      ['/mine.json', '/theirs.json'],
    ],
    [
      'a removed path goes, the others stay',
      ['/theirs.json', '/gone.json'],
      { remove: '/gone.json' },
      ['/theirs.json'],
    ],
    [
      'removing a path the file lacks keeps the list',
      ['/theirs.json'],
      { remove: '/gone.json' },
      ['/theirs.json'],
    ],
    ['clearing empties the list', ['/theirs.json', '/mine.json'], 'clear', []],
    [
      'no edit keeps the file’s list',
      ['/theirs.json', '/mine.json'],
      undefined,
      ['/theirs.json', '/mine.json'],
    ],
    [
      'repeats in the file are dropped, the first kept',
      ['/a.json', '/b.json', '/a.json'],
      undefined,
      ['/a.json', '/b.json'],
    ],
    [
      'paths are exact texts',
      ['/Plans/a.json'],
      { put: '/plans/a.json' },
      ['/plans/a.json', '/Plans/a.json'],
    ],
  ])('%s', (_case, onDisk, edit, expected) => {
    expect(applyRecentEdit(onDisk, edit)).toEqual(expected);
  });

  test.each<[string, RecentEdit | undefined]>([
    ['a new path', { put: '/new.json' }],
    ['no edit', undefined],
  ])('%s keeps the newest ten', (_case, edit) => {
    const merged = applyRecentEdit(numbered(12), edit);
    expect(merged).toHaveLength(MAX_RECENT_PROJECTS);
    expect(merged.at(-1)).toBe(edit ? '/plans/8.json' : '/plans/9.json');
  });

  test('the list it was given is left as it was', () => {
    const onDisk = ['/a.json'];
    applyRecentEdit(onDisk, { put: '/b.json' });
    expect(onDisk).toEqual(['/a.json']);
  });
});
