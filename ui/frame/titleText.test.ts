import { expect, test } from 'vitest';
import { titleText } from './titleText';

test.each([
  [false, null, 'Untitled - DAYLOOM'],
  [true, null, '* Untitled - DAYLOOM'],
  [true, 'C:\\Plans\\festival.json', '* festival.json - DAYLOOM'],
  [false, '/home/ann/plans/festival.timetable.json', 'festival.timetable.json - DAYLOOM'],
  [false, 'C:\\Plans/mixed\\a.json', 'a.json - DAYLOOM'],
  [false, 'plain.json', 'plain.json - DAYLOOM'],
  [false, '', 'Untitled - DAYLOOM'],
])('unsaved %s, path %j → %j', (unsaved, path, title) => {
  expect(titleText(unsaved, path)).toBe(title);
});
