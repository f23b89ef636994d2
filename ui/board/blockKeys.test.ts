import { expect, test } from 'vitest';
import { blockKeys } from './blockKeys';

test('blocks are keyed by id, a repeated id by its position', () => {
  expect(blockKeys([{ id: 'a' }, { id: 'b' }, { id: 'a' }, { id: '2' }])).toEqual([
    'a',
    'b',
    2,
    '2',
  ]);
});
