import { cleanup } from '@testing-library/svelte';
import { afterEach } from 'vitest';

// jsdom has no Web Animations; Svelte's transitions only need an animation that finishes.
if (typeof Element.prototype.animate !== 'function') {
  Element.prototype.animate = function animate() {
    const animation = {
      onfinish: null as (() => void) | null,
      currentTime: 0,
      playState: 'finished',
      effect: null,
      cancel() {},
    };
    setTimeout(() => animation.onfinish?.(), 0);
    return animation as unknown as Animation;
  };
}

// jsdom lays nothing out, so it has nothing to scroll into view.
if (typeof Element.prototype.scrollIntoView !== 'function') {
  Element.prototype.scrollIntoView = function scrollIntoView() {};
}

// Nor does it resize anything, so an observer of sizes never has anything to report.
if (typeof globalThis.ResizeObserver !== 'function') {
  globalThis.ResizeObserver = class ResizeObserver {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}

// Node's TextEncoder hands out byte arrays of Node's realm, which fail `instanceof Uint8Array`
// against the DOM realm's constructor; a page only ever sees one realm.
const nodeEncode = TextEncoder.prototype.encode;
TextEncoder.prototype.encode = function encode(text?: string) {
  return new Uint8Array(nodeEncode.call(this, text));
};

afterEach(() => cleanup());
