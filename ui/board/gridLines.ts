// The hour lines of a track area, kept by hand rather than by the template: a board holds dozens
// per track, and a zoom moves every one of them. Drawn from markup they were all made anew at
// each zoom (thousands of elements on a large board, each styled from nothing); kept here, a
// zoom only moves each line, as it moves each block.

const GRID_LINE = 'grid-line';

/**
 * Makes the leading children of `area` one `.grid-line` per top, in order, each with its top in
 * pixels; what follows them in the area is left as it is. A line that stays keeps its element.
 */
export function showGridLines(area: HTMLElement, tops: readonly number[]): void {
  let line = area.firstElementChild;
  let previous: HTMLElement | null = null;
  for (const top of tops) {
    let kept: HTMLElement;
    if (line instanceof HTMLElement && line.className === GRID_LINE) {
      kept = line;
    } else {
      kept = document.createElement('div');
      kept.className = GRID_LINE;
      area.insertBefore(kept, previous ? previous.nextSibling : area.firstChild);
    }
    const style = `top: ${top}px`;
    if (kept.getAttribute('style') !== style) kept.setAttribute('style', style);
    previous = kept;
    line = kept.nextElementSibling;
  }
  while (line?.className === GRID_LINE) {
    const next = line.nextElementSibling;
    line.remove();
    line = next;
  }
}
