import { describe, expect, test } from 'vitest';
import {
  leadingInteger,
  minutesOfChoice,
  rangeFromDuration,
  rangeFromStart,
} from './settingsOptions';

const range = (startHour: number, endHour: number) => ({ startHour, endHour });

describe('leadingInteger', () => {
  test.each([
    ['12', 12],
    ['12.5', 12],
    ['2.9', 2],
    ['-1', -1],
    ['-0', 0],
    ['+7', 7],
    ['1e3', 1],
    ['007', 7],
    ['', null],
    ['x', null],
    ['.5', null],
    ['-', null],
  ])('%j reads as %j', (text, value) => {
    expect(leadingInteger(text)).toBe(value);
  });
});

describe('rangeFromStart', () => {
  test.each([
    [range(12, 24), '8', range(8, 20)],
    [range(12, 24), '0', range(0, 12)],
    [range(12, 24), '8.7', range(8, 20)],
    [range(12, 24), '50', range(50, 62)],
    [range(12, 24), '156', range(156, 168)],
    [range(12, 24), '157', null],
    [range(12, 24), '100000000', null],
    [range(12, 24), '-1', null],
    [range(12, 24), '', null],
    [range(20, 18), '5', range(5, 3)],
  ])('from %j, %j gives %j', (from, text, to) => {
    expect(rangeFromStart(from, text)).toEqual(to);
  });
});

describe('rangeFromDuration', () => {
  test.each([
    [range(8, 20), '6', range(8, 14)],
    [range(12, 24), '2.9', range(12, 14)],
    [range(12, 24), '1', range(12, 13)],
    [range(12, 24), '30', range(12, 42)],
    [range(12, 24), '156', range(12, 168)],
    [range(12, 24), '157', null],
    [range(12, 24), '100000000', null],
    [range(12, 24), '0', null],
    [range(12, 24), '-3', null],
    [range(12, 24), '', null],
  ])('from %j, %j gives %j', (from, text, to) => {
    expect(rangeFromDuration(from, text)).toEqual(to);
  });
});

test.each([
  ['15', 15],
  ['120', 120],
  ['', null],
  ['soon', null],
])('the choice %j reads as %j minutes', (value, minutes) => {
  expect(minutesOfChoice(value)).toBe(minutes);
});
