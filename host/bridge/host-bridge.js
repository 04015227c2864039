// The page side of the host bridge, injected before the page's own scripts.
//
// window.__ORBELA_HOST__ = {
//   invoke(command, args) -> Promise: runs a host operation; resolves with its JSON result or rejects
//                            with an Error whose `kind` is "invalid", "refused", "unsupported" or "failed";
//   register(fn) -> id:      a callback the host may call (event listeners, channels);
//   unregister(id);
//   deliver(id, payload):    how the host calls a registered callback.
// }
(function () {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__ORBELA_HOST__")) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var port = handlers && handlers.orbela;
  if (!port) return;
  var post = port.postMessage.bind(port);
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  var callbacks = new Map();
  var nextId = 1;

  function hostError(kind, message) {
    var error = new Error(message);
    error.name = "HostError";
    error.kind = kind;
    return error;
  }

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
