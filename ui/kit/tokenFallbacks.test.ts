import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, test } from 'vitest';

// Every style rule that uses a design token also names a fixed value, so that a view drawn
// without the token sheet (or with a token that the sheet lacks) still shows its colours.
const ROOT = fileURLToPath(new URL('..', import.meta.url));
const FOLDERS = ['core', 'frame', 'kit', 'board', 'routes'];
const TOKEN_WITHOUT_FALLBACK = /var\(\s*--kw-[\w-]+\s*\)/g;

function styleFiles(folder: string): string[] {
  return readdirSync(join(ROOT, folder), { recursive: true, encoding: 'utf8' })
    .filter((name) => name.endsWith('.svelte') || name.endsWith('.css'))
    .map((name) => join(folder, name));
}

test('every use of a design token names a fall-back', () => {
  const bare = FOLDERS.flatMap(styleFiles).flatMap((file) =>
    [...readFileSync(join(ROOT, file), 'utf8').matchAll(TOKEN_WITHOUT_FALLBACK)].map(
      (match) => `${file}: ${match[0]}`,
    ),
  );
  expect(bare).toEqual([]);
});
