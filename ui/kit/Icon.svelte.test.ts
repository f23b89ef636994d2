import { render } from '@testing-library/svelte';
import type { ComponentProps } from 'svelte';
import { describe, expect, test } from 'vitest';
import Icon from './Icon.svelte';
import { ICONS, type IconName } from './icons';

const SVG = 'http://www.w3.org/2000/svg';

/** The element's attributes, whatever their order. */
function attributesOf(element: Element): Record<string, string> {
  return Object.fromEntries([...element.attributes].map(({ name, value }) => [name, value]));
}

function drawn(props: ComponentProps<typeof Icon>) {
  const { container } = render(Icon, props);
  const svg = container.querySelector('svg') as SVGSVGElement;
  return {
    svg: attributesOf(svg),
    shapes: [...svg.children].map((shape) => [
      shape.namespaceURI,
      shape.localName,
      attributesOf(shape),
    ]),
  };
}

describe('Icon', () => {
  test.each<[ComponentProps<typeof Icon>, ReturnType<typeof drawn>]>([
    [
      { name: 'plus', size: 14 },
      {
        svg: {
          width: '14',
          height: '14',
          viewBox: '0 0 24 24',
          fill: 'none',
          stroke: 'currentColor',
          'stroke-width': '2.5',
          'aria-hidden': 'true',
        },
        shapes: [
          [SVG, 'line', { x1: '12', y1: '5', x2: '12', y2: '19' }],
          [SVG, 'line', { x1: '5', y1: '12', x2: '19', y2: '12' }],
        ],
      },
    ],
    [
      // Sized and stroked by the view's style, one shape with strokes of its own.
      { name: 'gear', size: 14 },
      {
        svg: { width: '14', height: '14', viewBox: '0 0 16 16', 'aria-hidden': 'true' },
        shapes: [
          [
            SVG,
            'circle',
            {
              cx: '8',
              cy: '8',
              r: '2.5',
              fill: 'none',
              stroke: 'currentColor',
              'stroke-width': '1.5',
            },
          ],
          [
            SVG,
            'path',
            {
              d: 'M8 1v3M8 12v3M1 8h3M12 8h3M3.05 3.05l2.12 2.12M10.83 10.83l2.12 2.12M3.05 12.95l2.12-2.12M10.83 5.17l2.12-2.12',
              stroke: 'currentColor',
              'stroke-width': '1.5',
              'stroke-linecap': 'round',
            },
          ],
        ],
      },
    ],
    [
      { name: 'info', class: 'icon' },
      {
        svg: { class: 'icon', viewBox: '0 0 24 24', 'aria-hidden': 'true' },
        shapes: [
          [SVG, 'circle', { cx: '12', cy: '12', r: '10' }],
          [SVG, 'path', { d: 'M12 16v-5M12 8h.01' }],
        ],
      },
    ],
  ])('%o draws its svg and shapes', (props, expected) => {
    expect(drawn(props)).toEqual(expected);
  });

  test.each(Object.keys(ICONS) as IconName[])('"%s" is hidden from readers, in SVG', (name) => {
    const { container } = render(Icon, { name });
    const svg = container.querySelector('svg') as SVGSVGElement;
    expect(svg.getAttribute('aria-hidden')).toBe('true');
    expect(svg.children.length).toBe(ICONS[name].shapes.length);
    for (const shape of svg.children) expect(shape.namespaceURI).toBe(SVG);
  });
});
