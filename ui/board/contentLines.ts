// The text lines inside a block, kept by hand rather than by the template's conditional blocks:
// a board mounts thousands of blocks at once, and each conditional block is a few reactions and
// a marker node of its own, three of them per block. Kept here, a block's lines cost one reaction.

import type { BlockLine } from './blockView';

// The list each content element shows. A block hands over the same list for as long as its lines
// stay the same, which spares the elements a look at every line at each move of the block.
const lastShown = new WeakMap<HTMLElement, readonly BlockLine[]>();

/**
 * Makes the children of `content` the given lines. The lines of one size are those of the size
 * below it and at most one more, so the children are always a leading part of the same three;
 * a line both lists hold stays the same element and only what differs is added or dropped.
 */
export function showLines(content: HTMLElement, lines: readonly BlockLine[]): void {
  if (lastShown.get(content) === lines) return;
  lastShown.set(content, lines);
  const shown = content.children;
  lines.forEach((line, i) => {
    let element = shown[i];
    if (!element) {
      element = document.createElement('div');
      content.append(element);
    }
    if (element.className !== line.className) element.className = line.className;
    if (element.textContent !== line.text) element.textContent = line.text;
  });
  while (shown.length > lines.length) shown[shown.length - 1]?.remove();
}
