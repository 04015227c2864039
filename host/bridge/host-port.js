// The host side of the page's bridge: the one holder of the host's message handler.
//
// It runs in a script world of its own, injected only into the window's top frame on the host's own origins.
// No page script runs in that world, so nothing in a frame inside the page (another site, a data: or sandboxed
// document) can reach the handler. The page's side (host-bridge.js) hands it calls as "orbela-host-call"
// events on the window and gets each answer back as an "orbela-host-reply" event; a frame of another origin
// cannot dispatch events on the top window. Every message says whether it came from the top frame and from
// which origin, and the host checks that against the page the window shows.
(function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var port = handlers && handlers.orbela;
  if (!port || window.top !== window) return;
  var post = port.postMessage.bind(port);
  var parse = JSON.parse;
  var stringify = JSON.stringify;

  function answer(outcome) {
    window.dispatchEvent(new CustomEvent("orbela-host-reply", { detail: stringify(outcome) }));
  }

  window.addEventListener("orbela-host-call", function (event) {
    if (!(event instanceof CustomEvent) || typeof event.detail !== "string") return;
    var call;
    try {
      call = parse(event.detail);
    } catch (e) {
      return;
    }
    if (!call || typeof call.id !== "number" || typeof call.message !== "string") return;
    event.preventDefault();  // taken: the page's side waits for the answer
    var id = call.id;
    post({ message: call.message, mainFrame: window.top === window, origin: location.origin }).then(
      function (reply) {
        answer({ id: id, reply: String(reply) });
      },
      function (e) {
        answer({ id: id, failure: e && e.message ? String(e.message) : String(e) });
      },
    );
  });
})();
