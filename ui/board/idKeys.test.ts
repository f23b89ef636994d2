import { expect, test } from 'vitest';
import { idKeys } from './idKeys';

test('records are keyed by id, a repeated id by its position', () => {
  expect(idKeys([{ id: 'a' }, { id: 'b' }, { id: 'a' }, { id: '2' }])).toEqual(['a', 'b', 2, '2']);
});
