/**
 * Drives the jitter of the noise layer. Every move of that full-window layer makes the web
 * view draw a whole frame, which costs a large share of a core where the desktop composites in
 * software, so the layer moves only while someone is using the window: from an input until
 * `JITTER_AFTER_INPUT_MS` after the last one. At rest, hidden or minimised it holds still and
 * no frame is drawn for it. Under reduced motion the style sheet removes the jitter altogether.
 */
import type { Attachment } from 'svelte/attachments';

/** How long the grain goes on moving after the last input. */
export const JITTER_AFTER_INPUT_MS = 2000;

/** The class that lets the noise layer's animation run. */
export const JITTERING_CLASS = 'jittering';

const INPUTS = ['pointermove', 'pointerdown', 'keydown', 'wheel'] as const;

/** `{@attach noiseJitter}` on the noise layer. */
export const noiseJitter: Attachment<HTMLElement> = (layer) => {
  let timer: ReturnType<typeof setTimeout> | undefined;

  function rest() {
    clearTimeout(timer);
    timer = undefined;
    layer.classList.remove(JITTERING_CLASS);
  }

  function onInput() {
    if (document.visibilityState !== 'visible') return;
    layer.classList.add(JITTERING_CLASS);
    clearTimeout(timer);
    timer = setTimeout(rest, JITTER_AFTER_INPUT_MS);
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
