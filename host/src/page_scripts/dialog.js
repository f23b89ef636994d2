// The dialog service's script: the page's alert and confirm boxes become host boxes. The host
// puts the operation names in place of the quoted placeholders (page_scripts.cpp).
(() => {
  'use strict';
  const text = (args) => (args.length === 0 ? '' : String(args[0]));
  window.alert = function (...args) {
    window.hostBridge.invokeHost('@MESSAGE@', { message: text(args) }).catch(() => {});
  };
  window.confirm = function (...args) {
    return window.hostBridge.invokeHost('@CONFIRM@', { message: text(args) });
  };
})();
