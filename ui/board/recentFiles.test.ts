import { describe, expect, test } from 'vitest';
import { recentFileName } from './recentFiles';

describe('recentFileName', () => {
  test.each([
    ['D:\\plans\\festival.json', 'festival.json'],
    ['/home/ana/plans/festival.json', 'festival.json'],
    ['C:\\mixed/plans\\summit.json', 'summit.json'],
    ['festival.json', 'festival.json'],
    ['/home/ana/plans/', '/home/ana/plans/'],
    ['D:\\', 'D:\\'],
  ])('%s is listed as %s', (path, name) => {
    expect(recentFileName(path)).toBe(name);
  });
});
