// The drawings of every icon the views show, each exactly as it is drawn: the outer <svg>'s own
// attributes and its shapes in order. Each icon keeps its own strokes (a cap, a width, a corner
// radius), since two look-alikes at these sizes differ by whole pixels.

/** One shape inside an icon: its element name and attributes. */
export interface IconShape {
  tag: 'path' | 'line' | 'rect' | 'circle' | 'polyline' | 'polygon';
  [attribute: string]: string;
}

export interface IconDrawing {
  viewBox: string;
  /** Presentation attributes of the <svg>; none where the view's own style draws the strokes. */
  paint: Readonly<Record<string, string>>;
  shapes: readonly IconShape[];
}

const STROKE = { fill: 'none', stroke: 'currentColor', 'stroke-width': '2' };
const ROUND_STROKE = { ...STROKE, 'stroke-linecap': 'round', 'stroke-linejoin': 'round' };
const STYLED = {};

const line = (x1: number, y1: number, x2: number, y2: number): IconShape => ({
  tag: 'line',
  x1: `${x1}`,
  y1: `${y1}`,
  x2: `${x2}`,
  y2: `${y2}`,
});

const path = (d: string, attributes: Record<string, string> = {}): IconShape => ({
  tag: 'path',
  d,
  ...attributes,
});

const rect = (x: number, y: number, width: number, height: number, rx?: number): IconShape => ({
  tag: 'rect',
  x: `${x}`,
  y: `${y}`,
  width: `${width}`,
  height: `${height}`,
  ...(rx === undefined ? {} : { rx: `${rx}` }),
});

const circle = (
  cx: number,
  cy: number,
  r: number,
  attributes: Record<string, string> = {},
): IconShape => ({ tag: 'circle', cx: `${cx}`, cy: `${cy}`, r: `${r}`, ...attributes });

const drawing = (
  paint: Readonly<Record<string, string>>,
  shapes: readonly IconShape[],
  viewBox = '0 0 24 24',
): IconDrawing => ({ viewBox, paint, shapes });

const CALENDAR = [rect(3, 4, 18, 18, 2), line(16, 2, 16, 6), line(8, 2, 8, 6), line(3, 10, 21, 10)];

export const ICONS = {
  // The tutorial's cards.
  calendar: drawing(ROUND_STROKE, CALENDAR),
  'calendar-days': drawing(ROUND_STROKE, [...CALENDAR, rect(6, 13, 3, 3), rect(10, 13, 3, 3)]),
  layers: drawing(ROUND_STROKE, [
    { tag: 'polygon', points: '12 2 2 7 12 12 22 7 12 2' },
    { tag: 'polyline', points: '2 17 12 22 22 17' },
    { tag: 'polyline', points: '2 12 12 17 22 12' },
  ]),
  clock: drawing(ROUND_STROKE, [
    circle(12, 12, 10),
    { tag: 'polyline', points: '12 6 12 12 16 14' },
  ]),
  keyboard: drawing(ROUND_STROKE, [rect(2, 4, 20, 16, 2), line(6, 16, 18, 16)]),
  settings: drawing(ROUND_STROKE, [
    circle(12, 12, 3),
    path(
      'M19.4 15a1.65 1.65 0 0 0 .33 1.82l.06.06a2 2 0 0 1 0 2.83 2 2 0 0 1-2.83 0l-.06-.06a1.65 1.65 0 0 0-1.82-.33 1.65 1.65 0 0 0-1 1.51V21a2 2 0 0 1-2 2 2 2 0 0 1-2-2v-.09A1.65 1.65 0 0 0 9 19.4a1.65 1.65 0 0 0-1.82.33l-.06.06a2 2 0 0 1-2.83 0 2 2 0 0 1 0-2.83l.06-.06a1.65 1.65 0 0 0 .33-1.82 1.65 1.65 0 0 0-1.51-1H3a2 2 0 0 1-2-2 2 2 0 0 1 2-2h.09A1.65 1.65 0 0 0 4.6 9a1.65 1.65 0 0 0-.33-1.82l-.06-.06a2 2 0 0 1 0-2.83 2 2 0 0 1 2.83 0l.06.06a1.65 1.65 0 0 0 1.82.33H9a1.65 1.65 0 0 0 1-1.51V3a2 2 0 0 1 2-2 2 2 0 0 1 2 2v.09a1.65 1.65 0 0 0 1 1.51 1.65 1.65 0 0 0 1.82-.33l.06-.06a2 2 0 0 1 2.83 0 2 2 0 0 1 0 2.83l-.06.06a1.65 1.65 0 0 0-.33 1.82V9a1.65 1.65 0 0 0 1.51 1H21a2 2 0 0 1 2 2 2 2 0 0 1-2 2h-.09a1.65 1.65 0 0 0-1.51 1z',
    ),
  ]),
  check: drawing(ROUND_STROKE, [{ tag: 'polyline', points: '20 6 9 17 4 12' }]),

  // The timetable page: the add buttons and the empty board.
  plus: drawing({ ...STROKE, 'stroke-width': '2.5' }, [line(12, 5, 12, 19), line(5, 12, 19, 12)]),
  'empty-calendar': drawing({ ...STROKE, 'stroke-width': '1' }, [
    rect(3, 4, 18, 18, 1),
    line(16, 2, 16, 6),
    line(8, 2, 8, 6),
    line(3, 10, 21, 10),
  ]),

  // The toolbar, whose style draws the strokes.
  info: drawing(STYLED, [circle(12, 12, 10), path('M12 16v-5M12 8h.01')]),
  cog: drawing(STYLED, [
    path(
      'M19.7 9.8L22.3 9.7L22.3 14.3L19.7 14.2L19 15.9L20.8 17.7L17.7 20.8L15.9 19L14.2 19.7L14.3 22.3L9.7 22.3L9.8 19.7L8.1 19L6.3 20.8L3.2 17.7L5 15.9L4.3 14.2L1.7 14.3L1.7 9.7L4.3 9.8L5 8.1L3.2 6.3L6.3 3.2L8.1 5L9.8 4.3L9.7 1.7L14.3 1.7L14.2 4.3L15.9 5L17.7 3.2L20.8 6.3L19 8.1Z',
    ),
    circle(12, 12, 3),
  ]),

  // A track's header, drawn on a 16-unit square.
  gear: drawing(
    STYLED,
    [
      circle(8, 8, 2.5, { fill: 'none', stroke: 'currentColor', 'stroke-width': '1.5' }),
      path(
        'M8 1v3M8 12v3M1 8h3M12 8h3M3.05 3.05l2.12 2.12M10.83 10.83l2.12 2.12M3.05 12.95l2.12-2.12M10.83 5.17l2.12-2.12',
        { stroke: 'currentColor', 'stroke-width': '1.5', 'stroke-linecap': 'round' },
      ),
    ],
    '0 0 16 16',
  ),
  trash: drawing(
    STYLED,
    [
      path('M2 4h12M6 4V2h4v2M4 4l1 10h6l1-10M7 7v5M9 7v5', {
        fill: 'none',
        stroke: 'currentColor',
        'stroke-width': '1.4',
        'stroke-linejoin': 'round',
      }),
    ],
    '0 0 16 16',
  ),

  // The block editor's close button.
  close: drawing({ ...STROKE, 'stroke-linecap': 'round' }, [path('M18 6L6 18M6 6l12 12')]),

  // The settings page's way back.
  'arrow-left': drawing(STROKE, [path('M19 12H5M12 19l-7-7 7-7')]),

  // The title bar's window controls.
  minimize: drawing(STROKE, [line(5, 12, 19, 12)]),
  maximize: drawing(STROKE, [rect(4, 4, 16, 16, 1)]),
  restore: drawing(STROKE, [rect(8, 4, 12, 12, 1), path('M4 8v10a2 2 0 002 2h10')]),
  'window-close': drawing(STROKE, [line(6, 6, 18, 18), line(6, 18, 18, 6)]),

  // The kit: a submenu's entry, a Select's trigger and chosen option, a field's error.
  'chevron-right': drawing(STYLED, [path('M9 18l6-6-6-6')]),
  'chevron-down': drawing(STROKE, [path('M6 9l6 6 6-6')]),
  tick: drawing(STROKE, [path('M20 6L9 17l-5-5')]),
  alert: drawing(STROKE, [circle(12, 12, 10), line(12, 8, 12, 12)]),
} satisfies Record<string, IconDrawing>;

export type IconName = keyof typeof ICONS;
