// The scripts injected into the page, run in the web view's own JavaScript engine against a small
// stand-in for the browser objects they touch.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "bridge/page_scripts.hpp"

namespace orbela::bridge {
namespace {

// Owns one JavaScript context. Globals set by one run are still there for the next run on the same
// object, while each new Js starts empty, so tests cannot see each other's state.
class Js {
 public:
  Js() : ctx_(jsc_context_new()) {
    run(R"(
      var window = globalThis;
      var timers = [];
      function setTimeout(fn) { timers.push(fn); }
      function URL(text) {
        var m = /^([A-Za-z][A-Za-z0-9+.-]*):(.*)$/.exec(String(text));
        if (!m || /[\[\]\s]/.test(m[2])) throw new TypeError("Invalid URL");
        this.protocol = m[1].toLowerCase() + ":";
        this.href = String(text);
      }
    )");
  }
  ~Js() { g_object_unref(ctx_); }

  // Evaluates `code` and returns its value as JSON text (or "undefined"); fails the test on exceptions.
  std::string run(std::string_view code) {
    // A string_view need not end in a null byte, so the code is copied into a string, which lives
    // until the call has returned.
    JSCValue* value = jsc_context_evaluate(ctx_, std::string(code).c_str(), static_cast<gssize>(code.size()));
    // An exception stays on the context until it is cleared; left there, it would be reported
    // again by later runs that did nothing wrong. ADD_FAILURE does not stop the test, so the value
    // is still converted and released below.
    if (JSCException* e = jsc_context_get_exception(ctx_)) {
      ADD_FAILURE() << jsc_exception_get_message(e) << "\nin: " << code;
      jsc_context_clear_exception(ctx_);
    }
    std::string out = "undefined";
    // Undefined has no JSON form, so it keeps the preset text. Strings come back with their JSON
    // quotes, which is why expectations for text contain a quoted string.
    if (value && !jsc_value_is_undefined(value)) {
      char* json = jsc_value_to_json(value, 0);
      if (json) out = json;
      g_free(json);
    }
    // The evaluation hands over a reference to the value, so it is released here; the exception
    // above is only borrowed from the context.
    if (value) g_object_unref(value);
    return out;
  }

 private:
  JSCContext* ctx_;
};

// ---- The bridge -----------------------------------------------------------------------------------

// The window's events (listeners run synchronously, as dispatchEvent runs them) and the top frame's place.
constexpr std::string_view kWindow = R"(
  var listeners = {};
  window.top = window;
  var location = { origin: "app://orbela" };
  window.addEventListener = function (type, fn) { (listeners[type] = listeners[type] || []).push(fn); };
  window.dispatchEvent = function (event) {
    (listeners[event.type] || []).forEach(function (fn) { fn(event); });
    return !event.defaultPrevented;
  };
  function CustomEvent(type, init) {
    this.type = type;
    this.detail = init && init.detail;
    this.cancelable = !!(init && init.cancelable);
    this.defaultPrevented = false;
  }
  CustomEvent.prototype.preventDefault = function () { if (this.cancelable) this.defaultPrevented = true; };
)";

// The host's message handler, whose replies the test decides: each message is kept with its resolve/reject.
constexpr std::string_view kPort = R"(
  var posted = [];
  window.webkit = { messageHandlers: { orbela: { postMessage: function (envelope) {
    return new Promise(function (resolve, reject) {
      posted.push({ envelope: envelope, text: envelope.message, resolve: resolve, reject: reject });
    });
  } } } };
  var outcome;
  function settle(p) { outcome = undefined; p.then(function (v) { outcome = { value: v }; },
    function (e) { outcome = { error: e.message, kind: e.kind, name: e.name, isError: e instanceof Error }; }); }
)";

// A top frame with the port and the page's side of the bridge, both as the window injects them.
void load_bridge(Js& js) {
  js.run(kWindow);
  js.run(kPort);
  js.run(host_port_script);
  js.run(host_bridge_script);
}

TEST(HostBridgeScript, DefinesAFixedGlobalOnlyInTheTopFrame) {
  Js frame;
  frame.run(kWindow);
  frame.run(kPort);
  // With top pointing at another object, window is no longer its own top, which makes this context
  // look like a subframe. It has to happen before the scripts are injected.
  frame.run("window.top = {};");
  frame.run(host_port_script);
  frame.run(host_bridge_script);
  EXPECT_EQ(frame.run(R"("__ORBELA_HOST__" in window)"), "false");
  // dispatchEvent returns true when no listener cancelled the event, and only then does the
  // expression yield posted.length. The result "0" therefore shows both that nobody took the call
  // and that nothing was posted.
  EXPECT_EQ(frame.run(R"(window.dispatchEvent(new CustomEvent("orbela-host-call", { cancelable: true,
              detail: JSON.stringify({ id: 1, message: "{}" }) })) && posted.length)"),
            "0");

  Js js;
  load_bridge(js);
  EXPECT_EQ(js.run(R"("__ORBELA_HOST__" in window)"), "true");
  // Each attempt has its own try, so an exception from one does not skip the next.
  js.run(R"(var first = window.__ORBELA_HOST__; try { window.__ORBELA_HOST__ = {}; } catch (e) {}
            try { delete window.__ORBELA_HOST__; } catch (e) {} try { first.invoke = null; } catch (e) {})");
  js.run(host_bridge_script);  // injected again: keeps the first
  // Had the global been replaced, the comparison would give false instead of the type name.
  EXPECT_EQ(js.run("window.__ORBELA_HOST__ === first && typeof first.invoke"), "\"function\"");
}

TEST(HostBridgeScript, WithoutThePortACallFailsAtOnce) {
  Js js;
  js.run(kWindow);
  js.run(kPort);
  js.run(host_bridge_script);
  js.run(R"(settle(window.__ORBELA_HOST__.invoke("app.getName")))");
  EXPECT_EQ(js.run("outcome.kind + ': ' + outcome.error"), R"("failed: the host cannot be reached from this page")");
  EXPECT_EQ(js.run("posted.length"), "0");
}

TEST(HostBridgeScript, ThePortSaysWhichFrameAndOriginSent) {
  Js js;
  load_bridge(js);
  js.run(R"(settle(window.__ORBELA_HOST__.invoke("app.getName")))");
  EXPECT_EQ(js.run("[posted[0].envelope.mainFrame, posted[0].envelope.origin]"), R"([true,"app://orbela"])");
  // Events that are not calls are left alone.
  EXPECT_EQ(js.run(R"(window.dispatchEvent(new CustomEvent("orbela-host-call", { cancelable: true, detail: { id: 2 } })))"),
            "true");
  // Still the one message from invoke: a detail that is an object instead of JSON text was neither
  // posted nor cancelled.
  EXPECT_EQ(js.run("posted.length"), "1");
}

TEST(HostBridgeScript, InvokeSendsJsonAndResolvesWithTheValue) {
  Js js;
  load_bridge(js);
  js.run(R"(settle(window.__ORBELA_HOST__.invoke("opener.openUrl", { url: "https://example.org" })))");
  EXPECT_EQ(js.run("JSON.parse(posted[0].text)"),
            R"({"command":"opener.openUrl","args":{"url":"https://example.org"}})");
  // The reply is still open, so the promise has not settled.
  EXPECT_EQ(js.run("outcome"), "undefined");
  // The reply is JSON text, and the caller gets only its value member. Promise reactions run after
  // the script has finished, so outcome is read in a separate run.
  js.run(R"(posted[0].resolve('{"ok":true,"value":{"a":[1,2]}}'))");
  EXPECT_EQ(js.run("outcome"), R"({"value":{"a":[1,2]}})");

  // Without arguments the message still carries an empty object.
  js.run(R"(settle(window.__ORBELA_HOST__.invoke("app.getName")))");
  EXPECT_EQ(js.run("JSON.parse(posted[1].text).args"), "{}");
}

TEST(HostBridgeScript, RefusalsAndTransportFailuresRejectWithErrors) {
  Js js;
  load_bridge(js);
  // A reply with ok false rejects with a HostError that takes over the kind and message given by
  // the host.
  js.run(R"(settle(window.__ORBELA_HOST__.invoke("process.exit"));
            posted[0].resolve(JSON.stringify({ ok: false,
              error: { kind: "refused", message: 'operation "process.exit" is not allowed' } })))");
  EXPECT_EQ(js.run("outcome"),
            R"({"error":"operation \"process.exit\" is not allowed","kind":"refused","name":"HostError","isError":true})");

  // Here the transport itself rejects, with an error that has no kind; the caller sees "failed"
  // and the original message.
  js.run(R"(settle(window.__ORBELA_HOST__.invoke("app.getName")); posted[1].reject(new Error("handler gone")))");
  EXPECT_EQ(js.run("outcome.kind + ': ' + outcome.error"), R"("failed: handler gone")");

  // A cyclic object cannot be turned into JSON, so the call is rejected before posting and the
  // count stays at the two earlier messages.
  js.run(R"(var cyclic = {}; cyclic.self = cyclic; settle(window.__ORBELA_HOST__.invoke("event.emit", cyclic)))");
  EXPECT_EQ(js.run("outcome.kind"), R"("invalid")");
  EXPECT_EQ(js.run("posted.length"), "2");
}

TEST(HostBridgeScript, DeliversToRegisteredCallbacksUntilUnregistered) {
  Js js;
  load_bridge(js);
  js.run(R"(var got = []; var host = window.__ORBELA_HOST__;
            var a = host.register(function (p) { got.push(["a", p]); });
            var b = host.register(function () { throw new Error("listener bug"); });
            var c = host.register(function (p) { got.push(["c", p]); });)");
  EXPECT_EQ(js.run("a !== b && b !== c"), "true");
  // All four deliveries share one script: if the exception from b escaped, c would never be called
  // and run would fail the test. The unknown id 999 is ignored.
  js.run("host.deliver(a, {x: 1}); host.deliver(b, 2); host.deliver(c, 3); host.deliver(999, 4)");
  EXPECT_EQ(js.run("got"), R"([["a",{"x":1}],["c",3]])");
  // A throwing callback is reported on its own, without stopping the others.
  EXPECT_EQ(js.run("timers.length"), "1");
  // A delivery to an id that was unregistered does nothing, so got keeps its two entries.
  js.run("host.unregister(a); host.deliver(a, 5)");
  EXPECT_EQ(js.run("got.length"), "2");
  EXPECT_EQ(js.run(R"((function () { try { host.register(5); return "accepted"; } catch (e) { return e.name; } })())"),
            R"("TypeError")");
}

// ---- Link-click interception ----------------------------------------------------------------------

constexpr std::string_view kDom = R"(
  var opened = [];
  window.__ORBELA_HOST__ = { invoke: function (command, args) { opened.push([command, args]); return Promise.resolve(null); } };
  var clickListeners = [];
  window.addEventListener = function (type, fn) { if (type === "click") clickListeners.push(fn); };
  function link(href, target) { return { tagName: "A", href: href, target: target || "" }; }
  function click(path, init) {
    var event = { button: 0, metaKey: false, altKey: false, ctrlKey: false, shiftKey: false, defaultPrevented: false };
    for (var k in init) event[k] = init[k];
    event.composedPath = function () { return path; };
    event.preventDefault = function () { event.defaultPrevented = true; event.cancelledHere = true; };
    opened = [];
    clickListeners.forEach(function (fn) { fn(event); });
    return { prevented: !!event.cancelledHere, opened: opened.map(function (o) { return o[0] + " " + o[1].url; }) };
  }
  var span = { tagName: "SPAN" }, body = { tagName: "BODY" }, doc = {};
)";

// One click and its expected outcome. The path and event fields are JavaScript source, pasted into
// a call of click().
struct ClickCase {
  std::string name;
  std::string path;   // the event's path, nearest first
  std::string event;  // event fields
  std::string opened; // the URL handed to the opener, or "" when the web view keeps the click
};

class LinkInterception : public ::testing::TestWithParam<ClickCase> {};

TEST_P(LinkInterception, DecidesWhoFollowsTheLink) {
  const ClickCase& c = GetParam();
  Js js;
  // This must come before the interception script, since it replaces addEventListener to collect
  // the click listeners that script adds.
  js.run(kDom);
  js.run(link_interception_script);
  const std::string result = js.run("click(" + c.path + ", " + c.event + ")");
  // Cancelling and opening must go together, or a click would be lost or followed twice. The
  // prevented field reports only a preventDefault made during this click, so the "already
  // cancelled" case expects false.
  if (c.opened.empty())
    EXPECT_EQ(result, R"({"prevented":false,"opened":[]})") << c.name;
  else
    EXPECT_EQ(result, R"({"prevented":true,"opened":["opener.openUrl )" + c.opened + R"("]})") << c.name;
}

// The cases vary one condition at a time: target or modifier key, button, scheme, and position in
// the path. In "nearest link decides" the inner link has no target, so the outer "_blank" link is
// not considered and the web view keeps the click.
INSTANTIATE_TEST_SUITE_P(
    Clicks, LinkInterception,
    ::testing::Values(
        ClickCase{"blank https", R"([link("https://example.org/a", "_blank"), body, doc])", "{}", "https://example.org/a"},
        ClickCase{"blank http", R"([link("http://example.org/", "_blank")])", "{}", "http://example.org/"},
        ClickCase{"blank mailto", R"([link("mailto:a@example.org", "_blank")])", "{}", "mailto:a@example.org"},
        ClickCase{"blank tel", R"([link("tel:+3906123", "_blank")])", "{}", "tel:+3906123"},
        ClickCase{"upper-case scheme", R"([link("HTTPS://EXAMPLE.ORG/", "_blank")])", "{}", "HTTPS://EXAMPLE.ORG/"},
        ClickCase{"inside the link", R"([span, link("https://example.org/", "_blank"), body])", "{}",
                  "https://example.org/"},
        ClickCase{"plain link stays", R"([link("https://example.org/")])", "{}", ""},
        ClickCase{"other target stays", R"([link("https://example.org/", "frame")])", "{}", ""},
        ClickCase{"control opens", R"([link("https://example.org/")])", "{ctrlKey: true}", "https://example.org/"},
        ClickCase{"shift opens", R"([link("https://example.org/")])", "{shiftKey: true}", "https://example.org/"},
        ClickCase{"command never", R"([link("https://example.org/", "_blank")])", "{metaKey: true}", ""},
        ClickCase{"option never", R"([link("https://example.org/", "_blank")])", "{altKey: true}", ""},
        ClickCase{"control with command", R"([link("https://example.org/")])", "{ctrlKey: true, metaKey: true}", ""},
        ClickCase{"middle button", R"([link("https://example.org/", "_blank")])", "{button: 1}", ""},
        ClickCase{"already cancelled", R"([link("https://example.org/", "_blank")])", "{defaultPrevented: true}", ""},
        ClickCase{"other scheme", R"([link("ftp://example.org/", "_blank")])", "{}", ""},
        ClickCase{"script address", R"([link("javascript:void 0", "_blank")])", "{}", ""},
        ClickCase{"own origin", R"([link("app://orbela/week", "_blank")])", "{}", ""},
        ClickCase{"file", R"([link("file:///etc/passwd", "_blank")])", "{ctrlKey: true}", ""},
        ClickCase{"no address", R"([link("", "_blank")])", "{}", ""},
        ClickCase{"unparsable", R"([link("https://[bad", "_blank")])", "{}", ""},
        ClickCase{"no link", R"([span, body, doc])", "{ctrlKey: true}", ""},
        ClickCase{"nearest link decides", R"([link("https://a.example/"), link("https://b.example/", "_blank")])",
                  "{}", ""},
        ClickCase{"lower-case tag", R"([{ tagName: "a", href: "https://example.org/", target: "_blank" }])", "{}",
                  "https://example.org/"}));

}  // namespace
}  // namespace orbela::bridge
