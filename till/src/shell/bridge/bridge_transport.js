// The browser bridge's transport for the shell's global object: command calls
// and events over a WebSocket to the till, opened with this tab's token.
//
// The tab's token comes from the address the page was first opened with
// (?token=...) and is kept in the tab's own storage, so two tabs can hold the
// tokens of two windows and a reload keeps its window. The address loses the
// token at once, so it is never shared, bookmarked or sent as a referrer.
//
// This file is one function expression; the bridge calls it with the shell's
// global script (a function of transport and info, see shell_global.js), the
// platform word and the origin of the till's server:
//   (<this file>)(<shell_global.js>, "linux", "https://api.example", null);
(function (installShellGlobal, platform, serverUrl, demoPrinter) {
  'use strict';
  const tokenKey = 'tivra.bridge.token';
  const labelKey = 'tivra.bridge.label';
  const script = document.currentScript;
  const servedLabel = (script && script.dataset && script.dataset.label) || 'unknown';

  function readStorage(key) {
    try { return window.sessionStorage.getItem(key); } catch (_) { return null; }
  }
  function writeStorage(key, value) {
    try { window.sessionStorage.setItem(key, value); } catch (_) { /* the token then lasts this page */ }
  }

  let token = null;
  let label = servedLabel;
  const url = new URL(window.location.href);
  const fromAddress = url.searchParams.get('token');
  if (fromAddress) {
    token = fromAddress;
    writeStorage(tokenKey, token);
    writeStorage(labelKey, servedLabel);
    url.searchParams.delete('token');
    window.history.replaceState(window.history.state, '', url.pathname + url.search + url.hash);
  } else {
    token = readStorage(tokenKey);
    label = readStorage(labelKey) || servedLabel;
  }

  const pending = new Map(); // id -> {resolve}
  let nextId = 1;
  let socket = null;
  let opened = null; // Promise of an open socket
  let deliver = () => {};

  function applyControl(message) {
    if (message.control === 'zoom' && typeof message.factor === 'number') {
      document.documentElement.style.zoom = String(message.factor);
    } else if (message.control === 'reload') {
      window.location.reload();
    }
  }

  function settleAll(text) {
    for (const entry of pending.values()) entry.resolve({ ok: false, error: text });
    pending.clear();
  }

  function onMessage(event) {
    let message;
    try { message = JSON.parse(event.data); } catch (_) { return; }
    if (message === null || typeof message !== 'object') return;
    if (typeof message.control === 'string') return applyControl(message);
    if (typeof message.event === 'string') return deliver(message.event, message.payload);
    const entry = pending.get(message.id);
    if (!entry) return;
    pending.delete(message.id);
    entry.resolve(
      message.ok === true
        ? { ok: true, value: message.value }
        : { ok: false, error: String(message.error), code: typeof message.code === 'string' ? message.code : undefined },
    );
  }

  function open() {
    if (opened) return opened;
    opened = new Promise((resolve, reject) => {
      const scheme = window.location.protocol === 'https:' ? 'wss:' : 'ws:';
      const query = token ? '?token=' + encodeURIComponent(token) : '';
      const ws = new WebSocket(scheme + '//' + window.location.host + '/__tivra/ipc' + query);
      ws.addEventListener('open', () => { socket = ws; resolve(ws); });
      ws.addEventListener('message', onMessage);
      ws.addEventListener('close', (event) => {
        socket = null;
        opened = null;
        // The till names why it closed (a message too big for it, say).
        settleAll(event.reason ? 'the till closed the connection: ' + event.reason : 'the connection to the till was closed');
        reject('the till refused or closed the connection');
      });
    });
    return opened;
  }

  const transport = {
    send(cmd, args) {
      return open().then((ws) => new Promise((resolve) => {
        const id = nextId++;
        pending.set(id, { resolve });
        ws.send(JSON.stringify({ id, cmd, args }));
      }));
    },
    onEvent(handler) { deliver = handler; },
  };

  // Zoom and events can arrive before the first call: connect at once.
  open().catch(() => {});
  installShellGlobal(transport, { windowLabel: label, platform: String(platform), serverUrl: String(serverUrl), demoPrinter });
})
