import { expect, test } from 'vitest';
import { blockKeys } from './blockKeys';
import { regionsOfTrack } from './regionsByTrack';

test('blocks are keyed by id, a repeated id by its position', () => {
  expect(blockKeys([{ id: 'a' }, { id: 'b' }, { id: 'a' }, { id: '2' }])).toEqual([
    'a',
    'b',
    2,
    '2',
  ]);
});

test('a track takes its own regions, and a list of only its own as it stands', () => {
  const region = (trackId: string) => ({ trackId, startMinutes: 0, endMinutes: 1, blockIds: [] });
  const own = [region('t1'), region('t1')];
  expect(regionsOfTrack(own, 't1')).toBe(own);
  const mixed = [region('t1'), region('t2'), own[0]!];
  expect(regionsOfTrack(mixed, 't1')).toEqual([mixed[0], own[0]]);
  expect(regionsOfTrack(mixed, 't3')).toEqual([]);
});
