import { describe, expect, test } from 'vitest';
import { MAX_JSON_DEPTH, deepNestingAt, parseJsonText } from './jsonText';

const nested = (depth: number, open = '[', close = ']') => open.repeat(depth) + close.repeat(depth);

describe('deepNestingAt', () => {
  test.each([
    ['a number', '42', -1],
    ['the deepest nesting read', nested(MAX_JSON_DEPTH), -1],
    ['one level more', nested(MAX_JSON_DEPTH + 1), MAX_JSON_DEPTH],
    ['objects one level more', `${'{"a":'.repeat(MAX_JSON_DEPTH + 1)}1${'}'.repeat(65)}`, 320],
    ['many lists side by side', '[' + '[],'.repeat(1000) + '[]]', -1],
    ['brackets in a string', `["${'['.repeat(100)}"]`, -1],
    ['an escaped quote in a string', `["\\"${'['.repeat(100)}"]`, -1],
    ['an escaped backslash before the closing quote', `["\\\\", ${nested(MAX_JSON_DEPTH)}]`, 70],
    ['an unclosed string', `["${'['.repeat(100)}`, -1],
  ])('%s', (_, text, at) => {
    expect(deepNestingAt(text)).toBe(at);
  });
});

describe('parseJsonText', () => {
  test('parses a text nested as deep as is read', () => {
    expect(parseJsonText(` ${nested(MAX_JSON_DEPTH)} `)).toHaveLength(1);
  });

  test.each([100_000, 1_000_000])('refuses a text nested %d levels deep with a reason', (depth) => {
    // An unknown key of the document holds the deep value; its 63rd object is the 65th level.
    const head = '{"version":1,"blocks":[],"extra":';
    const text = `${head}${'{"a":'.repeat(depth)}1${'}'.repeat(depth + 1)}`;
    expect(() => parseJsonText(text)).toThrow(
      `objects and lists should nest at most 64 levels deep, found level 65 at character ${head.length + 5 * 63}`,
    );
  });

  test('a text that is not JSON fails as the parse does', () => {
    expect(() => parseJsonText('{"a":')).toThrow(SyntaxError);
  });
});
