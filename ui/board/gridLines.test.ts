// @vitest-environment jsdom
import { describe, expect, test } from 'vitest';
import { showGridLines } from './gridLines';

const tops = (area: HTMLElement) =>
  [...area.querySelectorAll<HTMLElement>('.grid-line')].map((line) => line.style.top);

/** An area that holds the layers drawn after the lines, as the track column's template does. */
function areaWithLayers(): HTMLElement {
  const area = document.createElement('div');
  area.innerHTML = '<!----><div class="gap-indicator"></div><!----><div class="time-block"></div>';
  return area;
}

describe('showGridLines', () => {
  test('puts the lines first, before what the area holds, in the order of their tops', () => {
    const area = areaWithLayers();
    showGridLines(area, [0, 80, 160]);
    expect([...area.children].map((child) => child.className)).toEqual([
      'grid-line',
      'grid-line',
      'grid-line',
      'gap-indicator',
      'time-block',
    ]);
    expect(tops(area)).toEqual(['0px', '80px', '160px']);
  });

  test.each([
    ['moves every line at another zoom', [0, 100, 200], ['0px', '100px', '200px']],
    [
      'adds the lines of a longer window at the end',
      [0, 80, 160, 240],
      ['0px', '80px', '160px', '240px'],
    ],
    ['drops the lines of a shorter window from the end', [0, 80], ['0px', '80px']],
    ['drops every line of an empty window', [], []],
  ])('%s, keeping the lines that stay and the layers after them', (_name, next, expected) => {
    const area = areaWithLayers();
    showGridLines(area, [0, 80, 160]);
    const [first] = area.querySelectorAll('.grid-line');
    const layers = [...area.querySelectorAll('.gap-indicator, .time-block')];
    showGridLines(area, next);
    expect(tops(area)).toEqual(expected);
    if (next.length > 0) expect(area.firstElementChild).toBe(first);
    expect([...area.querySelectorAll('.gap-indicator, .time-block')]).toEqual(layers);
    expect(area.children[next.length]).toBe(layers[0]);
  });
});
