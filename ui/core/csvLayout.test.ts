import { describe, expect, test } from 'vitest';
import { csvLayout, withLineFeeds } from './csvLayout';

describe('csvLayout', () => {
  test.each([
    ['LF', 'a,b\n1,2\n', '\n'],
    ['CR', 'a,b\r1,"2\r3"\r', '\r'],
    ['CR LF', 'a,b\r\n1,"2\r\n3"\r\n', '\r\n'],
    ['no line break', 'a,b', '\n'],
  ])('a text whose lines all end in %s keeps them', (_, text, newline) => {
    expect(csvLayout(text)).toEqual({ text, newline });
  });

  test.each([
    ['CR LF and LF', 'a,b\r\n1,2\n3,4', 'a,b\n1,2\n3,4'],
    ['LF and a last CR', 'a,b\n1,2\r', 'a,b\n1,2\n'],
    ['a quoted CR LF among LF', 'a,b\n"1\r\n2",3\n', 'a,b\n"1\r\n2",3\n'],
  ])('a text that mixes %s is read with LF between records', (_, text, mended) => {
    expect(csvLayout(text)).toEqual({ text: mended, newline: '\n' });
  });

  test('a first line "sep=" gives the delimiter and is left out, with a byte-order mark', () => {
    expect(csvLayout('\ufeffsep=;\r\na;b\r\n1;2')).toEqual({
      text: 'a;b\r\n1;2',
      newline: '\r\n',
      delimiter: ';',
    });
  });
});

describe('withLineFeeds', () => {
  test.each([
    ['a quote after any delimiter opens a field', 'a;"b\r\nc";d\re', [',', ';'], 'a;"b\r\nc";d\ne'],
    ['a quote inside a field opens none', 'a,b"c\r\nd,"e\rf"', [','], 'a,b"c\nd,"e\rf"'],
    ['a doubled quote stays inside', '"a""\r\n",b\r', [','], '"a""\r\n",b\n'],
    ['spaces may follow a closing quote', '"a"  \r"b\r"\r\n', [','], '"a"  \n"b\r"\n'],
    ['a quote followed by text does not close', '"a"x\r",b\r', [','], '"a"x\r",b\n'],
    ['an unclosed quote keeps the rest', 'a\r"b\r\nc', [','], 'a\n"b\r\nc'],
  ])('%s', (_, text, delimiters, mended) => {
    expect(withLineFeeds(text, delimiters)).toBe(mended);
  });
});
