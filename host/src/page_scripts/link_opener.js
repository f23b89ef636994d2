// The link opener's script: ctrl/shift or target="_blank" clicks on web and mail links open with
// the desktop's handler instead of inside the window. The host puts the operation name in place
// of the quoted placeholder (page_scripts.cpp).
(() => {
  'use strict';
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event
      .composedPath()
      .find((node) => node instanceof Element && node.nodeName.toUpperCase() === 'A');
    if (!link || !link.href) return;
    if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try {
      url = new URL(link.href);
    } catch {
      return;
    }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    event.preventDefault();
    window.hostBridge.invokeHost('@OPEN@', { url: url.toString() }).catch(() => {});
  });
})();
