// A block's inline style: where it lies in its track and the colour of its stripe.
//
// A zoom moves every block of the board and changes nothing else of most of them. Written as a
// whole, each block's style is parsed anew into new values, and the engine then applies all of
// the block's rules to it again; with only its top and height written, it applies those two. A
// block's other parts are written as a whole, in one order, so its style reads the same however
// it came to be.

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

/** Gives `element` the inline style of `place`, writing no more of it than changed. */
export function placeBlock(element: HTMLElement, place: BlockPlace): void {
  const last = lastPlaced.get(element);
  lastPlaced.set(element, place);
  if (last?.column === place.column && last.color === place.color) {
    if (last.top !== place.top) element.style.top = place.top;
    if (last.height !== place.height) element.style.height = place.height;
    return;
  }
  element.style.cssText =
    `top: ${place.top}; height: ${place.height}; ${place.column}; ` +
    `--status-color: ${place.color}`;
}

// Whether the style written so far in this turn of the event loop has been worked out.
let styleSettled = false;

/**
 * Has the engine work out the style written so far, once in a turn of the event loop. A zoom
 * gives every track area its new height before the blocks and lines inside it move. Styled in
 * one pass with its area, an element changed inside an area that changed is styled from all of
 * its rules; styled in a pass after the area's, only the properties it changed are applied again.
 * At thousands of blocks a day that is most of a zoom's style.
 */
export function settleStyle(element: Element): void {
  if (styleSettled) return;
  styleSettled = true;
  queueMicrotask(() => (styleSettled = false));
  // A property that no layout decides, so that only the style is worked out.
  void getComputedStyle(element).color;
}
