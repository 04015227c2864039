// The page side of the host bridge, injected into the window's top frame before the page's own scripts.
//
// window.__ORBELA_HOST__ = {
//   invoke(command, args) -> Promise: runs a host operation; resolves with its JSON result or rejects
//                            with an Error whose `kind` is "invalid", "refused", "unsupported" or "failed";
//   register(fn) -> id:      a callback the host may call (event listeners, channels);
//   unregister(id);
//   deliver(id, payload):    how the host calls a registered callback.
// }
//
// The page never holds the host's message handler: a call goes as an "orbela-host-call" event on the window to
// the bridge's port (host-port.js), which runs apart from every page script, and its answer comes back as an
// "orbela-host-reply" event.
(function () {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__ORBELA_HOST__")) return;
  if (window.top !== window) return;
  var dispatch = window.dispatchEvent.bind(window);
  var Custom = CustomEvent;
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  var pending = new Map();
  var nextCall = 1;
  var callbacks = new Map();
  var nextId = 1;

  function hostError(kind, message) {
    var error = new Error(message);
    error.name = "HostError";
    error.kind = kind;
    return error;
  }

  function post(message) {
    return new Promise(function (resolve, reject) {
      var id = nextCall++;
      pending.set(id, { resolve: resolve, reject: reject });
      var call = new Custom("orbela-host-call", { cancelable: true, detail: stringify({ id: id, message: message }) });
      // The port takes a call by cancelling its event; an event nobody took means there is no host here.
      if (dispatch(call)) {
        pending.delete(id);
        reject(new Error("the host cannot be reached from this page"));
      }
    });
  }

  window.addEventListener("orbela-host-reply", function (event) {
    if (typeof event.detail !== "string") return;
    var outcome;
    try {
      outcome = parse(event.detail);
    } catch (e) {
      return;
    }
    var call = outcome && pending.get(outcome.id);
    if (!call) return;
    pending.delete(outcome.id);
    if (typeof outcome.reply === "string") call.resolve(outcome.reply);
    else call.reject(new Error(String(outcome.failure)));
  });

  function invoke(command, args) {
    var message;
    try {
      message = stringify({ command: String(command), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(hostError("invalid", "the arguments cannot be sent to the host: " + e.message));
    }
    return post(message).then(
      function (reply) {
        var answer = parse(reply);
        if (answer.ok) return answer.value;
        throw hostError(answer.error.kind, answer.error.message);
      },
      function (e) {
        throw hostError("failed", e && e.message ? e.message : String(e));
      },
    );
  }

  function register(fn) {
    if (typeof fn !== "function") throw new TypeError("a host callback must be a function");
    var id = nextId++;
    callbacks.set(id, fn);
    return id;
  }

  function unregister(id) {
    callbacks.delete(id);
  }

  function deliver(id, payload) {
    var fn = callbacks.get(id);
    if (!fn) return;
    try {
      fn(payload);
    } catch (e) {
      setTimeout(function () {
        throw e;
      });
    }
  }

  Object.defineProperty(window, "__ORBELA_HOST__", {
    value: Object.freeze({ invoke: invoke, register: register, unregister: unregister, deliver: deliver }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
