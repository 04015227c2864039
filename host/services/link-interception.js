// Sends qualifying link clicks to the system instead of the web view: a primary-button click that no
// other handler cancelled, without Command or Option, on a link whose target is "_blank" or with
// Control or Shift held, to an http, https, mailto or tel address.
(function () {
  "use strict";
  var host = window.__ORBELA_HOST__;
  if (!host) return;
  var invoke = host.invoke;
  var schemes = ["http:", "https:", "mailto:", "tel:"];

  function enclosingLink(event) {
    var path = typeof event.composedPath === "function" ? event.composedPath() : [];
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node && typeof node.tagName === "string" && node.tagName.toUpperCase() === "A") return node;
    }
    return null;
  }

  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var link = enclosingLink(event);
    if (!link || !link.href) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    var url;
    try {
      url = new URL(link.href);
    } catch (e) {
      return;
    }
    if (schemes.indexOf(url.protocol) === -1) return;
    event.preventDefault();
    invoke("opener.openUrl", { url: link.href }).catch(function () {});
  });
})();
