// `hostBridge`: the page's channel to the host, with `invokeHost`, the callback and listener
// registries and `currentWindowLabel`. Installed before the page's own scripts; the host puts a
// string literal of each quoted '@NAME@' placeholder's value in its place (page_scripts.cpp).
(() => {
  'use strict';
  if (window.hostBridge) return;
  const channelKey = '@KEY@';
  const callbacks = new Map();
  const listeners = new Map();
  const endpoint = '@ENDPOINT@';

  const channel = () => window.webkit?.messageHandlers?.['@CHANNEL@'];

  function freshId() {
    const id = new Uint32Array(1);
    do crypto.getRandomValues(id);
    while (callbacks.has(id[0]));
    return id[0];
  }

  function registerCallback(callback, once = false) {
    const id = freshId();
    callbacks.set(id, (value) => {
      if (once) callbacks.delete(id);
      return callback(value);
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  // Calls made before the channel is there wait for it, in order, looking again every 50 ms.
  const waiting = [];
  function waitForChannel(go) {
    waiting.push(go);
    if (waiting.length > 1) return;
    const look = () => {
      if (!channel()) {
        setTimeout(look, 50);
        return;
      }
      while (waiting.length > 0) waiting.shift()();
    };
    setTimeout(look, 50);
  }

  function runCallback(id, value) {
    const callback = callbacks.get(id);
    if (callback) callback(value);
    else console.warn(`[hostBridge] an answer found no callback ${id}`);
  }

  function fromBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // Settles a call from the host's answer record; many raw bytes wait at the endpoint.
  async function receive(reply) {
    // The host answers a call it dropped with nothing at all.
    if (typeof reply !== 'string') return;
    const { callback, kind, body, ticket, size, parts } = JSON.parse(reply);
    if (kind !== 'bytes') {
      runCallback(callback, body);
      return;
    }
    if (typeof body === 'string') {
      runCallback(callback, fromBase64(body));
      return;
    }
    runCallback(callback, await fetchAnswer(ticket, size, parts));
  }

  // The parts of raw bytes that wait at the endpoint, fetched side by side: WebKit delivers
  // several responses at once faster than one of them all.
  async function fetchAnswer(ticket, size, parts) {
    const each = Math.ceil(size / parts);
    const fetchPart = async (part) => {
      const response = await fetch(`${endpoint}/answer/${ticket}/${part}`, {
        method: 'POST',
        headers: { 'Dayloom-Key': channelKey },
      });
      const bytes = new Uint8Array(await response.arrayBuffer());
      if (bytes.length !== Math.min(each, size - part * each)) {
        throw new Error(`part ${part} of an answer arrived with ${bytes.length} bytes`);
      }
      return bytes;
    };
    if (parts === 1) return fetchPart(0);
    const whole = new Uint8Array(size);
    await Promise.all(
      Array.from({ length: parts }, (_, part) =>
        fetchPart(part).then((bytes) => whole.set(bytes, part * each)),
      ),
    );
    return whole;
  }

  async function receiveResponse(response) {
    const callback = Number(response.headers.get('Dayloom-Callback'));
    const kind = response.headers.get('Dayloom-Kind');
    if (kind === 'bytes') runCallback(callback, new Uint8Array(await response.arrayBuffer()));
    else if (kind === 'json') runCallback(callback, JSON.parse(await response.text()));
    else runCallback(callback, await response.text());
  }

  // Plain text values by lower-case name, from a record, a list of pairs or a Headers object;
  // unlike Headers itself this keeps values that are not Latin-1.
  function headerRecord(headers) {
    const record = {};
    const pairs =
      headers instanceof Headers || Array.isArray(headers) ? headers : Object.entries(headers);
    for (const [name, value] of pairs) record[String(name).toLowerCase()] = String(value);
    return record;
  }

  // WebKit hands a request body of many megabytes to the host slowly, and the page waits while
  // it copies one; so a large body goes ahead in pieces, each a request of its own, and the
  // call carries the last one and names the rest. The pieces are read from the caller's bytes
  // as they leave, which spares the page a copy of the whole (for fresh memory, hundreds of
  // milliseconds at 50 MB): the caller leaves them unchanged until the call settles.
  const pieceBytes = Number('@PIECE@');
  async function sendPieces(bytes) {
    let pieces = '';
    let at = 0;
    for (; bytes.length - at > pieceBytes; at += pieceBytes) {
      const response = await fetch(`${endpoint}/piece/${pieces}`, {
        method: 'POST',
        headers: { 'Dayloom-Key': channelKey },
        body: bytes.subarray(at, at + pieceBytes),
      });
      pieces = await response.text();
    }
    return { pieces, last: bytes.subarray(at) };
  }

  function send(operation, args, headers, success, failure) {
    const headerText = headers ? JSON.stringify(headerRecord(headers)) : '';
    let bytes = null;
    if (args instanceof ArrayBuffer) bytes = new Uint8Array(args);
    else if (ArrayBuffer.isView(args))
      bytes = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    if (bytes) {
      const callWith = ({ pieces, last }) =>
        fetch(`${endpoint}/call/${encodeURIComponent(operation)}`, {
          method: 'POST',
          headers: {
            'Dayloom-Key': channelKey,
            'Dayloom-Success': String(success),
            'Dayloom-Failure': String(failure),
            'Dayloom-Headers': encodeURIComponent(headerText),
            ...(pieces ? { 'Dayloom-Pieces': pieces } : {}),
          },
          body: last,
        });
      if (bytes.length <= pieceBytes) return callWith({ last: bytes }).then(receiveResponse);
      return sendPieces(bytes).then(callWith).then(receiveResponse);
    }
    const message = [
      channelKey,
      success,
      failure,
      encodeURIComponent(operation),
      headerText,
      JSON.stringify(args ?? {}),
    ];
    return channel().postMessage(message.join('\n')).then(receive);
  }

  function invokeHost(operation, args = {}, options = {}) {
    return new Promise((resolve, reject) => {
      const success = registerCallback((value) => {
        callbacks.delete(failure);
        resolve(value);
      }, true);
      const failure = registerCallback((error) => {
        callbacks.delete(success);
        reject(error);
      }, true);
      // Whatever goes wrong on the way, the call still settles, with a text that says what.
      const channelFailed = (error) => {
        if (callbacks.has(failure)) runCallback(failure, `the host channel failed: ${error}`);
      };
      const go = () => {
        try {
          send(String(operation), args, options && options.headers, success, failure).catch(
            channelFailed,
          );
        } catch (error) {
          channelFailed(error);
        }
      };
      if (channel() && waiting.length === 0) go();
      else waitForChannel(go);
    });
  }

  function registerListener(event, eventId, handlerId) {
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(eventId, handlerId);
  }

  function unregisterListener(event, eventId) {
    listeners.get(event)?.delete(eventId);
  }

  function deliverNotification(event, eventId, payload) {
    const handlerId = listeners.get(event)?.get(eventId);
    if (handlerId !== undefined) runCallback(handlerId, { event, id: eventId, payload });
  }

  Object.defineProperty(window, 'hostBridge', {
    value: Object.freeze({
      invokeHost,
      registerCallback,
      unregisterCallback,
      currentWindowLabel: '@LABEL@',
      registerListener,
      unregisterListener,
      deliverNotification,
    }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
