import { expect, test } from 'vitest';
import { shortcutFor } from './shortcuts';

test.each([
  ['s', true, false, 'save'],
  ['S', true, true, 'saveAs'],
  ['s', true, true, 'saveAs'],
  ['n', true, false, 'new'],
  ['N', true, true, 'new'],
  ['o', true, false, 'open'],
  ['O', true, true, 'open'],
  ['s', false, false, null],
  ['S', false, true, null],
  ['z', true, false, null],
  ['Control', true, false, null],
])('%j with Ctrl %s and Shift %s → %j', (key, ctrlKey, shiftKey, shortcut) => {
  expect(shortcutFor({ key, ctrlKey, shiftKey })).toBe(shortcut);
});
