// The window service's script: presses on an element marked as a drag region move the window
// and a double click toggles maximized; the pages mark no element today. The host puts the
// operation names in place of the quoted placeholders (page_scripts.cpp).
(() => {
  'use strict';
  const marked = (event) =>
    event.target instanceof Element && event.target.closest('[data-dayloom-drag-region]');
  const label = window.hostBridge.currentWindowLabel;
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !marked(event)) return;
    if (event.detail === 2) {
      window.hostBridge.invokeHost('@TOGGLE@', { label }).catch(() => {});
    } else {
      window.hostBridge.invokeHost('@MOVE@', { label }).catch(() => {});
    }
  });
})();
