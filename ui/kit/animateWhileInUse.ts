/**
 * Lets an endless animation run only while someone is using the window: from an input until
 * `ANIMATE_AFTER_INPUT_MS` after the last one. Every frame of an animation makes the web view
 * draw, which costs a large share of a core where the desktop composites in software, so at
 * rest, hidden or minimised the element holds still and no frame is drawn for it. The element's
 * style sheet pauses its animation unless the element has `IN_USE_CLASS`.
 */
import type { Attachment } from 'svelte/attachments';

/** How long an animation goes on after the last input. */
export const ANIMATE_AFTER_INPUT_MS = 2000;

/** The class that lets the element's animation run. */
export const IN_USE_CLASS = 'in-use';

const INPUTS = ['pointermove', 'pointerdown', 'keydown', 'wheel'] as const;

/** `{@attach animateWhileInUse}` on an element whose animation should rest with the window. */
export const animateWhileInUse: Attachment<HTMLElement> = (element) => {
  let timer: ReturnType<typeof setTimeout> | undefined;

  function rest() {
    clearTimeout(timer);
    timer = undefined;
    element.classList.remove(IN_USE_CLASS);
  }

  function onInput() {
    if (document.visibilityState !== 'visible') return;
    element.classList.add(IN_USE_CLASS);
    clearTimeout(timer);
    timer = setTimeout(rest, ANIMATE_AFTER_INPUT_MS);
  }

  function onVisibilityChange() {
    if (document.visibilityState !== 'visible') rest();
  }

  // Captured and passive: inputs that a control stops on their way still count, and the
  // listeners never delay them.
  const options = { capture: true, passive: true };
  for (const input of INPUTS) window.addEventListener(input, onInput, options);
  document.addEventListener('visibilitychange', onVisibilityChange);
  return () => {
    rest();
    for (const input of INPUTS) window.removeEventListener(input, onInput, options);
    document.removeEventListener('visibilitychange', onVisibilityChange);
  };
};
