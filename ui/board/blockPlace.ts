// A block's inline style: where it lies in its track and the colour of its stripe.
//
// A zoom moves every block of the board and changes nothing else of most of them. The engine
// keeps what it matched for each element's inline style and, while the style holds the same
// properties, applies again only those whose values changed, far less than styling the element
// from its rules. That holds for a block whose top and height alone are written, not for one
// whose whole style is parsed anew. Its other parts are written as a whole, in one order, so the
// style reads the same however it came to be.

export interface BlockPlace {
  readonly top: string;
  readonly height: string;
  /** Its column in the track: "left: …; right: …" alone, "left: …; width: …" beside others. */
  readonly column: string;
  readonly color: string;
}

// The place each element was last given. An element may be handed from one block to another, so
// this belongs to the element, not to the block it draws.
const lastPlaced = new WeakMap<HTMLElement, BlockPlace>();

// Whether an element placed before has had its whole style written since the last zoom.
let wroteWholeStyle = false;

/** Gives `element` the inline style of `place`, writing no more of it than changed. */
export function placeBlock(element: HTMLElement, place: BlockPlace): void {
  const last = lastPlaced.get(element);
  lastPlaced.set(element, place);
  if (last?.column === place.column && last.color === place.color) {
    if (last.top !== place.top) element.style.top = place.top;
    if (last.height !== place.height) element.style.height = place.height;
    return;
  }
  if (last) wroteWholeStyle = true;
  element.style.cssText =
    `top: ${place.top}; height: ${place.height}; ${place.column}; ` +
    `--status-color: ${place.color}`;
}

// Whether this turn of the event loop has settled the style already.
let styleSettled = false;

/**
 * Called as a zoom begins to move the blocks, once the track areas have their new heights.
 * Styled in one pass with its area, an element changed inside an area that changed is styled
 * from all of its rules, so the style written so far is worked out first, once in the turn.
 *
 * Except after a block had its whole style written again (another day's block took its element,
 * or its colour or column changed): its colour's value is then a new one, and the engine, which
 * takes a custom property that changed once for one that changes at every restyle, applies all
 * of the element's properties at each restyle after, until it styles the element from its rules
 * again. A zoom styled in one pass does that for every block and makes the next ones cheap.
 */
export function settleStyle(element: Element): void {
  if (styleSettled) return;
  styleSettled = true;
  queueMicrotask(() => (styleSettled = false));
  if (wroteWholeStyle) {
    wroteWholeStyle = false;
    return;
  }
  // A property that no layout decides, so that only the style is worked out.
  void getComputedStyle(element).color;
}
