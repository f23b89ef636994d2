import { describe, expect, test } from 'vitest';
import { clockText, readTypedTime, stepTypedTime, tidyTypedTime } from './typedTime';

describe('readTypedTime', () => {
  test.each([
    ['1500', 900],
    ['15:00', 900],
    ['15.00', 900],
    ['1530', 930],
    ['930', 570],
    ['0930', 570],
    ['9:30', 570],
    ['09:30', 570],
    ['15', 900],
    ['9', 540],
    ['0', 0],
    ['0100', 60],
    ['00:00', 0],
    ['23:59', 1439],
    ['24:00', 0],
    ['2400', 0],
    ['3pm', 900],
    ['3 pm', 900],
    ['3:30 pm', 930],
    ['3:30PM', 930],
    ['330pm', 930],
    ['3 p.m.', 900],
    ['9am', 540],
    ['12am', 0],
    ['12:30 am', 30],
    ['12pm', 720],
    ['12:45pm', 765],
    ['  15:00  ', 900],
  ])('%j reads as %i minutes', (text, minutes) => {
    expect(readTypedTime(text)).toBe(minutes);
  });

  test.each([
    [''],
    ['   '],
    ['abc'],
    ['25'],
    ['25:00'],
    ['24:15'],
    ['9:60'],
    ['960'],
    ['9:5'],
    ['9:'],
    [':30'],
    ['12345'],
    ['13pm'],
    ['0am'],
    ['pm'],
    ['-1:00'],
    ['9:30:15'],
    ['1.5'],
  ])('%j reads as no time', (text) => {
    expect(readTypedTime(text)).toBeNull();
  });
});

test.each([
  [0, '00:00'],
  [570, '09:30'],
  [1439, '23:59'],
])('clockText(%i) is %s', (minutes, text) => {
  expect(clockText(minutes)).toBe(text);
});

test.each([
  ['930', '09:30'],
  ['3pm', '15:00'],
  ['noon', null],
])('tidyTypedTime(%j) is %j', (text, tidy) => {
  expect(tidyTypedTime(text)).toBe(tidy);
});

describe('stepTypedTime by 15 minutes', () => {
  test.each([
    ['09:00', 1, '09:15'],
    ['09:00', -1, '08:45'],
    ['09:05', 1, '09:15'],
    ['09:05', -1, '09:00'],
    ['930', 1, '09:45'],
    ['23:45', 1, '00:00'],
    ['23:50', 1, '00:00'],
    ['00:00', -1, '23:45'],
    ['00:10', -1, '00:00'],
  ] as const)('%s stepped %i gives %s', (text, direction, stepped) => {
    expect(stepTypedTime(text, direction, 15)).toBe(stepped);
  });

  test('a text that reads as no time does not step', () => {
    expect(stepTypedTime('later', 1, 15)).toBeNull();
  });
});
