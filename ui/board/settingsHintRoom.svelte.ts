/**
 * The toolbar's callout "Set default table time" hangs over the right end of the page's bar of
 * day tabs. The bar keeps clear of it: this holds the callout's width while it shows, 0 while it
 * does not.
 */

import type { Attachment } from 'svelte/attachments';

let width = $state(0);

/** The callout's width in pixels, 0 while there is none. */
export function getSettingsHintWidth(): number {
  return width;
}

/** Follows the callout's width (it changes when the fonts arrive) for as long as it exists. */
export const measureSettingsHint: Attachment<HTMLElement> = (hint) => {
  width = hint.offsetWidth;
  const observer = new ResizeObserver(() => (width = hint.offsetWidth));
  observer.observe(hint);
  return () => {
    observer.disconnect();
    width = 0;
  };
};
