import { expect, test } from 'vitest';

test('the test runner is wired up', () => {
  expect(typeof crypto.randomUUID()).toBe('string');
});
