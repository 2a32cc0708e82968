// The shell's global object for the page, `window.__TIVRA__`: command calls
// and event listening over a transport that the embedding shell provides.
//
// This file is one function expression. The shell appends the call to it:
//   (<this file>)(transport, {windowLabel: "main", platform: "linux",
//                             serverUrl: "https://api.example",
//                             demoPrinter: null});
// A transport has two members:
//   send(cmd, args)  -> Promise of an envelope {ok: true, value} or
//                       {ok: false, error: "text", code: "kind"} for one
//                       command call ({ok: false, error} without a kind when
//                       the transport itself failed);
//   onEvent(deliver) -> keeps `deliver(event, payload)` and calls it for
//                       every event the till sends to this page.
// The window's transport is a script-message handler with reply; the browser
// bridge's is a WebSocket. Both share everything below.
//
// The page sees:
//   invoke(cmd, args)      -> Promise of the command's value; a failed command
//                             rejects with an Error whose message is its
//                             error text and whose `code` is the error's kind
//                             (the page tells failures apart by the code).
//                             A transport that broke rejects with a text.
//   listen(event, handler) -> Promise of an unlisten function; `handler`
//                             receives {event, payload} for every event.
//   windowLabel, platform  -> texts.
//   serverUrl              -> the origin of the product's server this till
//                             talks to: the one its content-security policy
//                             lets the page reach.
//   demoPrinter            -> "host:port" of the demo's network printer, or
//                             null: where the page prints while the device
//                             has no printer settings of its own.
(function (transport, info) {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__TIVRA__')) return;

  // event name -> Map(local handler id -> handler)
  const handlers = new Map();
  let nextHandlerId = 1;

  function invoke(cmd, args) {
    const payload = args === undefined || args === null ? {} : args;
    return Promise.resolve(transport.send(String(cmd), payload)).then(
      (envelope) => {
        if (envelope && envelope.ok === true) return envelope.value;
        if (!envelope || typeof envelope.error !== 'string') return Promise.reject('the till sent no answer');
        // A failure without a kind is the transport's own (its socket closed):
        // the call may never have reached the till.
        if (typeof envelope.code !== 'string') return Promise.reject(envelope.error);
        const failure = new Error(envelope.error);
        failure.name = 'TillCommandError';
        failure.code = envelope.code;
        return Promise.reject(failure);
      },
      // A transport that broke (page closing, socket lost) still rejects
      // with a text, as the page expects of every failed call.
      (failure) => Promise.reject(typeof failure === 'string' ? failure : String((failure && failure.message) || failure)),
    );
  }

  function deliver(event, payload) {
    const forEvent = handlers.get(event);
    if (!forEvent) return;
    // A handler may unlisten while we walk: walk a copy.
    for (const handler of Array.from(forEvent.values())) {
      try {
        handler({ event, payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  function forget(event, handlerId) {
    const forEvent = handlers.get(event);
    if (!forEvent) return;
    forEvent.delete(handlerId);
    if (forEvent.size === 0) handlers.delete(event);
  }

  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('listen needs a handler function');
    const name = String(event);
    const handlerId = nextHandlerId++;
    if (!handlers.has(name)) handlers.set(name, new Map());
    handlers.get(name).set(handlerId, handler);
    return invoke('plugin:event|listen', { event: name, handler: handlerId }).then(
      (eventId) => {
        let done = false;
        return function unlisten() {
          if (done) return Promise.resolve();
          done = true;
          forget(name, handlerId);
          return invoke('plugin:event|unlisten', { event: name, eventId }).then(() => undefined);
        };
      },
      (error) => {
        forget(name, handlerId);
        return Promise.reject(error);
      },
    );
  }

  transport.onEvent(deliver);

  Object.defineProperty(window, '__TIVRA__', {
    value: Object.freeze({
      invoke,
      listen,
      windowLabel: String(info.windowLabel),
      platform: String(info.platform),
      serverUrl: String(info.serverUrl),
      demoPrinter: typeof info.demoPrinter === 'string' ? info.demoPrinter : null,
    }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})
