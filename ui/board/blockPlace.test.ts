// @vitest-environment jsdom
import { describe, expect, test, vi } from 'vitest';
import { placeBlock, type BlockPlace } from './blockPlace';

const ALONE = 'left: 4px; right: 4px';
const SECOND_OF_TWO = 'left: calc(4px + 50%); width: calc(49% - 4px)';
const place = (fields: Partial<BlockPlace> = {}): BlockPlace => ({
  top: '80px',
  height: '120px',
  column: ALONE,
  color: '#00cc66',
  ...fields,
});

/** The style attribute an element placed once at `last` reads. */
function freshStyle(last: BlockPlace): string | null {
  const element = document.createElement('div');
  placeBlock(element, last);
  return element.getAttribute('style');
}

describe('placeBlock', () => {
  test.each<[string, Partial<BlockPlace>[]]>([
    ['a zoom', [{ top: '100px', height: '150px' }]],
    ['a move down and back', [{ top: '120px' }, { top: '80px' }]],
    ['a block that goes beside another and back', [{ column: SECOND_OF_TWO }, {}]],
    ['an overlap, then a zoom', [{ column: SECOND_OF_TWO, color: '#ff4444' }, { height: '60px' }]],
    ['a zoom, then an overlap', [{ height: '60px' }, { column: SECOND_OF_TWO, color: '#ff4444' }]],
    ['a new status', [{ color: '#ff9500' }, { top: '0px' }]],
  ])('after %s the style reads as a fresh element’s', (_, steps) => {
    const element = document.createElement('div');
    placeBlock(element, place());
    let last = place();
    for (const step of steps) {
      last = place(step);
      placeBlock(element, last);
    }
    expect(element.getAttribute('style')).toBe(freshStyle(last));
    expect([element.style.top, element.style.height]).toEqual([last.top, last.height]);
  });

  test('a move writes the top and height alone; a new column or colour writes the whole style', () => {
    const element = document.createElement('div');
    placeBlock(element, place());
    const whole = vi.spyOn(element.style, 'cssText', 'set');
    placeBlock(element, place({ top: '100px', height: '150px' }));
    placeBlock(element, place({ top: '100px', height: '150px' }));
    expect(whole).not.toHaveBeenCalled();
    placeBlock(element, place({ top: '100px', height: '150px', color: '#ff4444' }));
    placeBlock(element, place({ column: SECOND_OF_TWO, color: '#ff4444' }));
    expect(whole).toHaveBeenCalledTimes(2);
  });
});
