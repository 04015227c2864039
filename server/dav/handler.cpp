/*
 * Answers the CalDAV requests of one account over its two calendars, events and tasks.
 * Handler::handle deals with redirects and OPTIONS, signs the caller in, resolves the decoded path
 * to a Resource and passes both to dispatch, which picks a function by method. A Context made for
 * each request carries the account and caches collection state, while a Resource may carry its
 * already read object. Failures deep in the helpers are thrown as Answer and caught in handle, so
 * helpers such as need must run inside its try block. Multistatus bodies are built by
 * write_response, which asks prop_value for one property at a time.
 */
#include "dav/handler.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dav/xml.hpp"

namespace orbela::dav {

namespace bhttp = boost::beast::http;
using app::CalendarCollection;
using app::CalendarObject;
using http::Response;
using http::Status;
using http::Verb;

// The slash in "/dav/" keeps a neighbour such as "/davx" out, and the bare "/dav" is therefore
// listed on its own. Comparison is on the text as given, with no decoding here.
bool handles(std::string_view path) {
  return path == "/dav" || path.starts_with("/dav/") || path == "/.well-known/caldav" ||
         path == "/.well-known/caldav/";
}

namespace {

// Sent both for OPTIONS and with the final 405 of dispatch, so it has to be kept in step with the
// switch there. MOVE, COPY, MKCOL and MKCALENDAR are recognised but refused, and so are left out.
constexpr std::string_view kAllow = "OPTIONS, GET, HEAD, PUT, DELETE, PROPFIND, PROPPATCH, REPORT";
constexpr std::string_view kXmlType = "application/xml; charset=utf-8";

// ---- answers ----------------------------------------------------------------------------------------------------

Response text_answer(Status status, std::string_view text) {
  // Beast writes the HTTP version as major times ten plus minor, so 11 is HTTP/1.1.
  Response res{status, 11};
  res.set(bhttp::field::content_type, "text/plain; charset=utf-8");
  res.body() = std::string(text);
  // Ends the text with exactly one added newline when it has none; an empty text stays an empty
  // body.
  if (!res.body().empty() && res.body().back() != '\n') res.body() += '\n';
  return res;
}

// Takes the finished document by value and moves it into the response, so a large multistatus is
// not copied here.
Response xml_answer(Status status, std::string body) {
  Response res{status, 11};
  res.set(bhttp::field::content_type, kXmlType);
  res.body() = std::move(body);
  return res;
}

// A refused precondition: <D:error> naming it, with a sentence for the person reading the client's log.
Response precondition(Status status, std::string_view tag, std::string_view message) {
  Writer w("D:error");
  // The tag is passed with its prefix, "D:" or "C:", because the preconditions come from both the
  // WebDAV and the CalDAV namespace.
  w.empty(tag);
  if (!message.empty()) w.leaf("D:responsedescription", message);
  return xml_answer(status, w.finish());
}

Response unauthorized() {
  Response res = text_answer(Status::unauthorized, "Sign in with your e-mail address and a calendar key.");
  // A 401 needs this challenge: it is what makes a client ask for credentials and repeat the
  // request with them.
  res.set(bhttp::field::www_authenticate, "Basic realm=\"Orbela\"");
  return res;
}

// Maps an application error to its HTTP answer. Only invalid and conflict pass their message on to
// the client; an internal error's message goes to stderr and the client gets a fixed sentence.
Response error_answer(const app::Error& e) {
  using Kind = app::Error::Kind;
  switch (e.kind) {
    case Kind::unauthorized: return unauthorized();
    case Kind::not_found: return text_answer(Status::not_found, "Not found.");
    case Kind::invalid:
      // A refused sync token is a 403 with a named precondition, not a plain 400, since a sync
      // client recognises valid-sync-token and starts again with a full sync.
      if (e.field == "sync-token") return precondition(Status::forbidden, "D:valid-sync-token", e.message);
      return text_answer(Status::bad_request, e.message);
    case Kind::conflict: return text_answer(Status::conflict, e.message);
    case Kind::rate_limited:
    case Kind::unavailable: {
      Response res = text_answer(e.kind == Kind::rate_limited ? Status::too_many_requests : Status::service_unavailable,
                                 e.kind == Kind::rate_limited ? "Too many attempts. Try again shortly."
                                                              : "The service is unavailable. Try again shortly.");
      // Raised to at least 1, so a missing or zero wait does not invite an immediate retry: 0 is
      // sent as "1", 30 as "30".
      res.set(bhttp::field::retry_after, std::to_string(std::max<std::int64_t>(e.retry_after, 1)));
      return res;
    }
    // Leaves the switch for the logging below, which is reached for internal errors alone among
    // the kinds handled here.
    case Kind::internal: break;
  }
  std::fprintf(stderr, "orbela-server: calendar operation failed: %s\n", e.message.c_str());
  return text_answer(Status::internal_server_error, "Internal error.");
}

// Thrown inside the handler for an answer other than success.
struct Answer {
  Response response;
};

// Unwraps a Result by moving its value out, or leaves the whole request by throwing the matching
// error answer. Callers can thus use the value at once, but a throw abandons whatever Writer they
// were filling, so no half-written multistatus is sent.
template <typename T>
T need(app::Result<T> r) {
  if (!r) throw Answer{error_answer(r.error())};
  return std::move(*r);
}

// ---- paths ------------------------------------------------------------------------------------------------------

enum class Kind { root, principals, principal, home, collection, object };

struct Resource {
  // The collection and name mean something only for some kinds: the collection for collection and
  // object, the name for object alone. Elsewhere they hold their defaults.
  Kind kind = Kind::root;
  CalendarCollection collection = CalendarCollection::events;
  // Kept in decoded form, as resolve and the calendar operations use it; href_of encodes it again
  // on the way out.
  std::string name;                      // an object's name
  // When this is set, Context::object returns it without a read. Listings and expansions rely on
  // that to have their own text answered.
  std::optional<CalendarObject> object;  // an object already read

  explicit Resource(Kind k = Kind::root, CalendarCollection c = CalendarCollection::events, std::string n = {},
                    std::optional<CalendarObject> o = std::nullopt)
      : kind(k), collection(c), name(std::move(n)), object(std::move(o)) {}
};

std::string_view collection_segment(CalendarCollection c) { return c == CalendarCollection::events ? "events" : "tasks"; }

// Percent-encodes one path segment byte by byte. The loop variable is unsigned, so a byte above
// 127 neither breaks isalnum nor gives a negative index into hex. A space, 0x20, becomes "%20",
// and a slash becomes "%2F" so that it cannot split the segment.
std::string encode_segment(std::string_view s) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@' || c == '+' || c == '=') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Builds the one canonical address of a resource, the reverse of resolve. Everything but an object
// ends in a slash. An object named "a b.ics" in events gives "/dav/calendars/events/a%20b.ics".
std::string href_of(const Resource& r) {
  switch (r.kind) {
    case Kind::root: return "/dav/";
    case Kind::principals: return "/dav/principals/";
    case Kind::principal: return "/dav/principals/me/";
    case Kind::home: return "/dav/calendars/";
    case Kind::collection: return "/dav/calendars/" + std::string(collection_segment(r.collection)) + "/";
    case Kind::object:
      return "/dav/calendars/" + std::string(collection_segment(r.collection)) + "/" + encode_segment(r.name);
  }
  return "/dav/";
}

// The resource of a decoded path, or nothing for a path that names none.
std::optional<Resource> resolve(std::string_view path) {
  // This test alone would let "/davx" through; after the prefix is cut, the loop refuses it
  // because "x" is not a slash.
  if (!path.starts_with("/dav")) return std::nullopt;
  path.remove_prefix(4);
  std::vector<std::string_view> parts;
  // Remembered before the loop consumes the path, because "events/" and "events" yield the same
  // parts while a slash after an object's name has to be refused later.
  bool trailing = !path.empty() && path.back() == '/';
  while (!path.empty()) {
    // Each round starts at a slash, takes the text up to the next one and leaves that next slash
    // in place. "/calendars/events/" gives "calendars", then "events", then an empty last part
    // that is dropped as a trailing slash.
    if (path.front() != '/') return std::nullopt;
    path.remove_prefix(1);
    auto end = path.find('/');
    auto part = path.substr(0, end);
    if (!part.empty()) parts.push_back(part);
    else if (end != std::string_view::npos) return std::nullopt;  // "//"
    path = end == std::string_view::npos ? std::string_view() : path.substr(end);
  }
  Resource r;
  // Both "/dav" and "/dav/" arrive here with no parts and mean the root.
  if (parts.empty()) return r;
  if (parts[0] == "principals") {
    if (parts.size() == 1) return Resource{Kind::principals};
    // The principal is always addressed as "me"; the account itself comes from the sign-in, not
    // from the path.
    if (parts.size() == 2 && parts[1] == "me") return Resource{Kind::principal};
    return std::nullopt;
  }
  if (parts[0] != "calendars") return std::nullopt;
  if (parts.size() == 1) return Resource{Kind::home};
  if (parts[1] == "events") r.collection = CalendarCollection::events;
  else if (parts[1] == "tasks") r.collection = CalendarCollection::tasks;
  else return std::nullopt;
  r.kind = Kind::collection;
  if (parts.size() == 2) return r;
  // Anything deeper than an object names nothing, nor does an object with a trailing slash. The
  // dot names are refused because clients and proxies treat them as path steps, not as names.
  if (parts.size() != 3 || trailing || parts[2] == "." || parts[2] == "..") return std::nullopt;
  r.kind = Kind::object;
  // The parts are views into the caller's path, so the name is copied to outlive it.
  r.name = std::string(parts[2]);
  return r;
}

// The path of an href: a path, or an absolute URL whose path is taken; decoded.
std::optional<std::string> href_path(std::string_view href) {
  while (!href.empty() && std::isspace(static_cast<unsigned char>(href.front()))) href.remove_prefix(1);
  while (!href.empty() && std::isspace(static_cast<unsigned char>(href.back()))) href.remove_suffix(1);
  if (auto scheme = href.find("://"); scheme != std::string_view::npos && scheme < href.find('/')) {
    auto slash = href.find('/', scheme + 3);
    // A URL with a host and nothing after it means the root path.
    href = slash == std::string_view::npos ? std::string_view("/") : href.substr(slash);
  }
  return http::percent_decode(http::target_path(href));
}

// ---- properties -------------------------------------------------------------------------------------------------

struct Prop {
  // A property is identified by namespace and local name together, since clients choose their own
  // prefixes. Both are views, so a Prop may only be built from text that outlives it, such as
  // literals.
  std::string_view ns;
  std::string_view name;
};

constexpr Prop P_resourcetype{kDav, "resourcetype"}, P_displayname{kDav, "displayname"},
    P_cup{kDav, "current-user-principal"}, P_principal_url{kDav, "principal-URL"}, P_owner{kDav, "owner"},
    P_privileges{kDav, "current-user-privilege-set"}, P_reports{kDav, "supported-report-set"},
    P_getetag{kDav, "getetag"}, P_contenttype{kDav, "getcontenttype"}, P_contentlength{kDav, "getcontentlength"},
    P_synctoken{kDav, "sync-token"}, P_home{kCalDav, "calendar-home-set"},
    P_address{kCalDav, "calendar-user-address-set"}, P_components{kCalDav, "supported-calendar-component-set"},
    P_data_types{kCalDav, "supported-calendar-data"}, P_description{kCalDav, "calendar-description"},
    P_data{kCalDav, "calendar-data"}, P_ctag{kCalServer, "getctag"}, P_color{kAppleIcal, "calendar-color"};

// The properties allprop and propname list, per kind of resource.
std::vector<Prop> listed_props(Kind kind) {
  // These lists decide what an allprop answer tries and what propname shows. A property that
  // prop_value can answer but that is not listed, such as calendar-data on an object, is sent only
  // when a request names it.
  switch (kind) {
    case Kind::root:
    case Kind::principals:
    case Kind::home: return {P_resourcetype, P_displayname, P_cup, P_owner, P_privileges};
    case Kind::principal:
      return {P_resourcetype, P_displayname, P_cup, P_principal_url, P_home, P_address, P_privileges};
    case Kind::collection:
      return {P_resourcetype, P_displayname, P_cup, P_owner, P_privileges, P_reports, P_synctoken, P_components,
              P_data_types, P_description, P_ctag, P_color};
    // The calendar text itself is left out, so an allprop listing of a collection does not carry
    // every object's full body.
    case Kind::object: return {P_resourcetype, P_cup, P_owner, P_privileges, P_getetag, P_contenttype, P_contentlength};
  }
  return {};
}

// Escapes for XML only; the href has to be percent-encoded already where it needs to be, as
// href_of does for object names.
std::string href_xml(std::string_view href) { return "<D:href>" + escape(href) + "</D:href>"; }

std::string privileges_xml(bool writable) {
  std::string out = "<D:privilege><D:read/></D:privilege><D:privilege><D:read-current-user-privilege-set/></D:privilege>";
  // Writing is offered on collections and their objects: write-content for changing an object,
  // bind and unbind for adding and removing one. No privilege to write properties is listed, in
  // line with proppatch refusing every change.
  if (writable) out += "<D:privilege><D:write-content/></D:privilege><D:privilege><D:bind/></D:privilege><D:privilege><D:unbind/></D:privilege>";
  return out;
}

// What one request knows: the signed-in account and what it has read so far.
struct Context {
  explicit Context(app::CalendarOperations& c) : calendars(c) {}
  app::CalendarOperations& calendars;
  // Filled in by Handler::handle after sign-in and before any resource is touched; every read
  // below is made for this account.
  std::int64_t user = 0;
  std::string email;  // known when signed in with Basic
  // Read from the clock once per request, so the sign-in and the date used for writes agree even
  // across midnight.
  std::int64_t now = 0;
  // Keeps each collection's state for the whole request, so the sync token, ctag, name and colour
  // in one answer come from a single read.
  std::map<CalendarCollection, app::CalendarState> states;

  const app::CalendarState& state(CalendarCollection c) {
    auto it = states.find(c);
    // need runs before emplace, so a failed read throws without leaving an entry behind.
    // References handed out earlier stay valid, as a std::map does not move its entries when it
    // grows.
    if (it == states.end()) it = states.emplace(c, need(calendars.state(user, c))).first;
    return it->second;
  }
  // The resource's object, read when not yet read; nullptr when there is none.
  const CalendarObject* object(Resource& r) {
    // The pointer returned refers into the Resource, so it lasts only as long as that Resource and
    // its object are left in place. A miss is not remembered: asking again reads again.
    if (!r.object) {
      auto found = need(calendars.object(user, r.collection, r.name));
      if (!found) return nullptr;
      r.object = std::move(*found);
    }
    return &*r.object;
  }
};

// The inner XML of a property of a resource, or nothing when the resource has no such property.
std::optional<std::string> prop_value(Context& ctx, Resource& r, std::string_view ns, std::string_view name) {
  auto is = [&](Prop p) { return p.ns == ns && p.name == name; };
  bool collection = r.kind == Kind::collection;
  if (is(P_resourcetype)) {
    // An object is not a collection, which WebDAV expresses as a resourcetype that exists but is
    // empty.
    if (r.kind == Kind::object) return "";
    std::string out = "<D:collection/>";
    if (r.kind == Kind::principal) out += "<D:principal/>";
    if (collection) out += "<C:calendar/>";
    return out;
  }
  if (is(P_cup)) return href_xml("/dav/principals/me/");
  if (is(P_privileges)) return privileges_xml(collection || r.kind == Kind::object);
  if (is(P_owner) && r.kind != Kind::principal && r.kind != Kind::principals) return href_xml("/dav/principals/me/");
  if (r.kind == Kind::principal) {
    if (is(P_principal_url)) return href_xml("/dav/principals/me/");
    if (is(P_home)) return href_xml("/dav/calendars/");
    // With a Bearer key the e-mail address is not known, so the property is reported as absent and
    // not with an empty mailto.
    if (is(P_address) && !ctx.email.empty()) return href_xml("mailto:" + ctx.email);
  }
  if (is(P_displayname)) {
    switch (r.kind) {
      case Kind::root: return "Orbela";
      case Kind::principals: return "Principals";
      case Kind::principal: return escape(ctx.email.empty() ? "Me" : ctx.email);
      case Kind::home: return "Calendars";
      case Kind::collection: return escape(ctx.state(r.collection).display_name);
      // Objects have no display name; nothing is returned here, before the object would be read.
      case Kind::object: return std::nullopt;
    }
  }
  if (collection) {
    if (is(P_reports)) {
      std::string out;
      for (auto report : {"C:calendar-query", "C:calendar-multiget", "D:sync-collection"}) {
        out += std::string("<D:supported-report><D:report><") + report + "/></D:report></D:supported-report>";
      }
      return out;
    }
    if (is(P_synctoken)) return escape(ctx.state(r.collection).sync_token);
    if (is(P_ctag)) return escape(ctx.state(r.collection).ctag);
    if (is(P_color)) return escape(ctx.state(r.collection).color);
    if (is(P_components)) {
      return std::string("<C:comp name=\"") + (r.collection == CalendarCollection::events ? "VEVENT" : "VTODO") + "\"/>";
    }
    if (is(P_data_types)) return "<C:calendar-data content-type=\"text/calendar\" version=\"2.0\"/>";
    if (is(P_description)) {
      return r.collection == CalendarCollection::events ? "Tasks placed on the calendar, and their repeats."
                                                        : "Every task of the plan.";
    }
  }
  if (r.kind == Kind::object) {
    // Any property not settled above needs the object itself. Listings have filled it in already,
    // so this is a read only for an object addressed directly.
    const CalendarObject* o = ctx.object(r);
    if (!o) return std::nullopt;
    if (is(P_getetag)) return escape(o->etag);
    if (is(P_contenttype)) {
      return std::string("text/calendar; charset=utf-8; component=") +
             (r.collection == CalendarCollection::events ? "vevent" : "vtodo");
    }
    // Counts the bytes of the unescaped text, which is what a GET of the object sends as its body.
    if (is(P_contentlength)) return std::to_string(o->text.size());
    if (is(P_data)) return escape(o->text);
  }
  return std::nullopt;
}

// Which properties a request asks for.
struct PropRequest {
  // Starts as all, which makes a missing body, an empty propfind and an explicit allprop come out
  // the same.
  enum class Mode { named, all, names } mode = Mode::all;
  std::vector<QName> names;  // named ones, and allprop's include
};

// Used for PROPFIND and for reports alike, as both carry DAV:prop as a direct child of their root
// element. When several choices are present, prop wins over propname, and propname over include.
PropRequest prop_request(const Element* parent) {
  PropRequest pr;
  if (!parent) return pr;
  if (const Element* prop = parent->child(kDav, "prop")) {
    pr.mode = PropRequest::Mode::named;
    for (const auto& c : prop->children) pr.names.push_back(c.qname);
  } else if (parent->child(kDav, "propname")) {
    pr.mode = PropRequest::Mode::names;
  } else if (const Element* include = parent->child(kDav, "include")) {
    // The mode stays all: these names are added to the listed properties, not asked for in their
    // place.
    for (const auto& c : include->children) pr.names.push_back(c.qname);
  }
  return pr;
}

void write_prop(Writer& w, const QName& name, const std::string& inner) {
  if (inner.empty()) {
    w.empty(name);
  } else {
    // The value goes in unescaped because it is XML already; plain text passed here would break
    // the document.
    w.open(name).raw(inner).close(name);
  }
}

// One <D:response> of a resource with the properties asked for: found ones 200, the others 404.
void write_response(Writer& w, Context& ctx, Resource& r, const PropRequest& pr) {
  w.open("D:response").raw(href_xml(href_of(r)));
  std::vector<std::pair<QName, std::string>> found;
  std::vector<QName> missing;
  auto ask = [&](const QName& q) {
    // Only names the client gave end up in missing, so only they can be reported as 404.
    if (auto v = prop_value(ctx, r, q.ns, q.name)) found.emplace_back(q, std::move(*v));
    else missing.push_back(q);
  };
  if (pr.mode == PropRequest::Mode::names) {
    // propname wants names without values, so they are listed with empty content and prop_value is
    // not called.
    for (Prop p : listed_props(r.kind)) found.emplace_back(QName{std::string(p.ns), std::string(p.name)}, "");
  } else {
    if (pr.mode == PropRequest::Mode::all) {
      for (Prop p : listed_props(r.kind)) {
        QName q{std::string(p.ns), std::string(p.name)};
        // A listed property without a value is dropped silently: the client did not ask for it by
        // name, so a 404 would be noise. The address set under a Bearer sign-in is one such case.
        if (auto v = prop_value(ctx, r, q.ns, q.name)) found.emplace_back(q, std::move(*v));
      }
    }
    for (const auto& q : pr.names) {
      // Keeps a property from being written twice, as when include repeats one that allprop has
      // already given.
      bool already = std::any_of(found.begin(), found.end(), [&](const auto& f) { return f.first == q; });
      if (!already) ask(q);
    }
  }
  // With nothing found and nothing missing, as for an empty prop element, an empty 200 block is
  // still written, because a DAV:response needs a status or a propstat.
  if (!found.empty() || missing.empty()) {
    w.open("D:propstat").open("D:prop");
    for (const auto& [q, v] : found) write_prop(w, q, v);
    w.close("D:prop").leaf("D:status", "HTTP/1.1 200 OK").close("D:propstat");
  }
  if (!missing.empty()) {
    w.open("D:propstat").open("D:prop");
    for (const auto& q : missing) w.empty(q);
    w.close("D:prop").leaf("D:status", "HTTP/1.1 404 Not Found").close("D:propstat");
  }
  w.close("D:response");
}

void write_status_response(Writer& w, std::string_view href, std::string_view status) {
  w.open("D:response").raw(href_xml(href)).leaf("D:status", status).close("D:response");
}

// ---- requests ---------------------------------------------------------------------------------------------------

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // The result is a view into the caller's text and must not outlive it. Only spaces and tabs are
  // cut, the padding allowed around HTTP header values.
  return s;
}

// Sizes are compared first, which also keeps std::equal from reading past the end of b. Meant for
// ASCII words such as header values and component names.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Decodes the standard alphabet with or without padding, and gives nothing on any other character,
// including white space inside the text.
std::optional<std::string> base64_decode(std::string_view in) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  while (!in.empty() && in.back() == '=') in.remove_suffix(1);
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    int v = value(c);
    if (v < 0) return std::nullopt;
    // Old bits are shifted out at the top of acc without harm, since only the lowest bits are
    // still waiting to be written.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // Each character adds six bits and a byte leaves as soon as eight are there. "TWE=" loses its
    // padding; T and W give 12 bits, of which the top 8 are "M", and E brings the remaining 4 to
    // 10, giving "a". The last 2 bits are dropped.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// The signed-in account and, with Basic, its e-mail address; an Answer for anything else.
std::pair<std::int64_t, std::string> sign_in(const app::CalendarOperations& calendars, const http::Request& req,
                                             std::int64_t now) {
  std::string_view value = trim(req[bhttp::field::authorization]);
  // Splits at the first space into scheme and credentials. A header that is absent or has one word
  // has no space and is answered 401, which sends the client the Basic challenge.
  auto space = value.find(' ');
  if (space == std::string_view::npos) throw Answer{unauthorized()};
  std::string_view scheme = value.substr(0, space);
  std::string_view credentials = trim(value.substr(space + 1));
  if (credentials.empty()) throw Answer{unauthorized()};
  // A key sent as Bearer names the account by itself, so no e-mail address comes back, and later
  // code has to cope with an empty one.
  if (iequals(scheme, "Bearer")) return {need(calendars.sign_in_key(credentials, now)), ""};
  if (!iequals(scheme, "Basic")) throw Answer{unauthorized()};
  auto decoded = base64_decode(credentials);
  if (!decoded) throw Answer{unauthorized()};
  auto colon = decoded->find(':');
  if (colon == std::string::npos || colon == 0) throw Answer{unauthorized()};
  std::string email = decoded->substr(0, colon);
  // The key is passed as a view into decoded, which lives until the function returns.
  std::int64_t user = need(calendars.sign_in(email, std::string_view(*decoded).substr(colon + 1), now));
  return {user, email};
}

// The XML body of a request; an empty body is nothing; malformed XML answers 400.
std::optional<Element> body_xml(const http::Request& req) {
  std::string_view body = req.body();
  if (trim(body).empty()) return std::nullopt;
  auto parsed = parse(body);
  if (!parsed) throw Answer{text_answer(Status::bad_request, parsed.error())};
  return std::move(*parsed);
}

enum class Depth { zero, one, infinity };

// The fallback applies only when the header is absent or blank; an unknown value throws a 400 and
// is not replaced by it.
Depth depth_of(const http::Request& req, Depth fallback) {
  std::string_view d = trim(req["Depth"]);
  if (d.empty()) return fallback;
  if (d == "0") return Depth::zero;
  if (d == "1") return Depth::one;
  if (iequals(d, "infinity")) return Depth::infinity;
  throw Answer{text_answer(Status::bad_request, "The Depth header must be 0, 1 or infinity.")};
}

// The resources one level below a resource.
std::vector<Resource> members(Context& ctx, const Resource& r) {
  std::vector<Resource> out;
  switch (r.kind) {
    case Kind::root:
      out.push_back(Resource{Kind::principals});
      out.push_back(Resource{Kind::home});
      break;
    case Kind::principals: out.push_back(Resource{Kind::principal}); break;
    case Kind::home:
      out.push_back(Resource{Kind::collection, CalendarCollection::events});
      out.push_back(Resource{Kind::collection, CalendarCollection::tasks});
      break;
    case Kind::collection:
      for (auto& o : need(ctx.calendars.objects(ctx.user, r.collection, std::nullopt))) {
        // The name is copied out first because the object it belongs to is moved in the same
        // expression below.
        std::string name = o.name;
        out.push_back(Resource{Kind::object, r.collection, std::move(name), std::move(o)});
      }
      break;
    case Kind::principal:
    case Kind::object: break;
  }
  return out;
}

Response multistatus(std::string body) { return xml_answer(Status::multi_status, std::move(body)); }

Response propfind(Context& ctx, Resource& r, const http::Request& req) {
  // A PROPFIND without a Depth header means infinity in WebDAV, so it is refused like an explicit
  // one; clients have to send 0 or 1.
  Depth depth = depth_of(req, Depth::infinity);
  if (depth == Depth::infinity) {
    return precondition(Status::forbidden, "D:propfind-finite-depth", "PROPFIND answers Depth 0 or 1 only.");
  }
  auto body = body_xml(req);
  if (body && !body->is(kDav, "propfind")) {
    return text_answer(Status::bad_request, "A PROPFIND body is a DAV:propfind element.");
  }
  // Checked before anything is written, so a missing object is a plain 404 and not a 207 full of
  // missing properties. The object read here stays in r and is used again by write_response.
  if (r.kind == Kind::object && !ctx.object(r)) return text_answer(Status::not_found, "Not found.");
  // No body at all is a valid PROPFIND and asks for all properties.
  PropRequest pr = prop_request(body ? &*body : nullptr);
  Writer w("D:multistatus");
  write_response(w, ctx, r, pr);
  if (depth == Depth::one) {
    for (auto& m : members(ctx, r)) write_response(w, ctx, m, pr);
  }
  return multistatus(w.finish());
}

// Changes nothing: each property the request names is echoed back under a single 403, whatever
// change element it sits in. The request as a whole is still a 207, as PROPPATCH reports results
// per property.
Response proppatch(Context& ctx, Resource& r, const http::Request& req) {
  auto body = body_xml(req);
  if (!body || !body->is(kDav, "propertyupdate")) {
    return text_answer(Status::bad_request, "A PROPPATCH body is a DAV:propertyupdate element.");
  }
  if (r.kind == Kind::object && !ctx.object(r)) return text_answer(Status::not_found, "Not found.");
  Writer w("D:multistatus");
  w.open("D:response").raw(href_xml(href_of(r))).open("D:propstat").open("D:prop");
  for (const auto& change : body->children) {
    if (const Element* prop = change.child(kDav, "prop")) {
      // Only the names are repeated, since the answer tells which properties were refused and not
      // what values were sent.
      for (const auto& p : prop->children) w.empty(p.qname);
    }
  }
  w.close("D:prop").leaf("D:status", "HTTP/1.1 403 Forbidden");
  w.leaf("D:responsedescription", "Calendar names and colours are set in Orbela.");
  w.close("D:propstat").close("D:response");
  return multistatus(w.finish());
}

// "20270104T000000Z" or "20270104": its date (UTC, or floating read as UTC), and whether a time of day follows
// midnight.
std::optional<std::pair<domain::Date, bool>> parse_ical_time(std::string_view s) {
  if (s.size() < 8) return std::nullopt;
  // All eight characters are checked before std::stoi is called, so it cannot throw on them.
  // Whether the digits form a real date is decided by fromCivil.
  for (int i = 0; i < 8; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
  }
  int y = std::stoi(std::string(s.substr(0, 4))), m = std::stoi(std::string(s.substr(4, 2))),
      d = std::stoi(std::string(s.substr(6, 2)));
  auto date = domain::Date::fromCivil(y, m, d);
  if (!date) return std::nullopt;
  bool past_midnight = false;
  if (s.size() > 8) {
    // Beyond the date, a T and six digits are required, so lengths 9 to 14 are refused. What
    // follows the digits is not looked at, which is how a trailing Z and a floating time read the
    // same.
    if (s[8] != 'T' || s.size() < 15) return std::nullopt;
    for (int i = 9; i < 15; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
    }
    // "20270104T000000Z" gives false and "20270104T000001Z" true. date_range needs the difference
    // to tell whether an end reaches into its day.
    past_midnight = s.substr(9, 6) != "000000";
  }
  return std::pair{*date, past_midnight};
}

// A content-line property filter: <C:prop-filter name="UID"><C:text-match>…</C:text-match></C:prop-filter>, or
// is-not-defined. Folded lines are unfolded; values are compared as ASCII case-insensitive substrings.
bool prop_filter_matches(const Element& filter, std::string_view text) {
  std::string name(filter.attribute("name"));
  const Element* match = filter.child(kCalDav, "text-match");
  bool not_defined = filter.child(kCalDav, "is-not-defined") != nullptr;
  std::string unfolded;
  unfolded.reserve(text.size());
  // Undoes line folding before the lines are split, as a name or value may be cut anywhere:
  // "UID:ab", CR LF, a space and "cd" become "UID:abcd". Carriage returns go first, so the test
  // for a fold sees only the newline and the blank after it.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
      ++i;
      continue;
    }
    unfolded += text[i];
  }
  auto lower = [](std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::string needle = match ? lower(match->text) : std::string();
  bool defined = false, matched = false;
  std::string_view rest = unfolded;
  while (!rest.empty()) {
    auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // A property's name ends at its parameters or its value, whichever comes first:
    // "DTSTART;VALUE=DATE:20270104" is compared as "DTSTART", and its value is taken from after
    // the first colon.
    auto stop = line.find_first_of(";:");
    if (stop == std::string_view::npos || !iequals(line.substr(0, stop), name)) continue;
    defined = true;
    auto colon = line.find(':');
    std::string value = colon == std::string_view::npos ? std::string() : lower(std::string(line.substr(colon + 1)));
    // Scanning goes on after a hit or a miss, because a property may occur on several lines and
    // one matching line is enough.
    if (value.find(needle) != std::string::npos) matched = true;
  }
  // is-not-defined is decided before any text-match. With neither given, the filter only asks that
  // the property exists.
  if (not_defined) return !defined;
  if (!match) return defined;
  bool negate = match->attribute("negate-condition") == "yes";
  // A negated match still needs the property to be present, and then no line of it may contain the
  // text.
  return negate ? defined && !matched : matched;
}

// The dates a UTC range touches: from the start's date to the end's (the end's day included when it is past
// midnight); an empty side is open. A value that is not a UTC date-time is refused with valid-filter.
app::CalendarRange date_range(std::string_view start, std::string_view end, std::string_view what) {
  // The wide limits stand in for an open side, so callers get a closed pair of dates even when
  // only one end was given.
  app::CalendarRange range{domain::Date::fromCivilClamped(1900, 1, 1), domain::Date::fromCivilClamped(2200, 1, 1)};
  if (!start.empty()) {
    auto t = parse_ical_time(start);
    if (!t) throw Answer{precondition(Status::forbidden, "C:valid-filter", "The " + std::string(what) + "'s start is not a UTC date-time.")};
    range.from = t->first;
  }
  if (!end.empty()) {
    auto t = parse_ical_time(end);
    if (!t) throw Answer{precondition(Status::forbidden, "C:valid-filter", "The " + std::string(what) + "'s end is not a UTC date-time.")};
    // The range ends before its last date. An end of 20270105T120000Z reaches into the 5th, so the
    // range runs to the 6th; an end of 20270105T000000Z touches nothing of the 5th and stays
    // there.
    range.to = t->second ? t->first.plusDays(1) : t->first;
  }
  // Guarantees at least one day, also for an end equal to or before the start: from and to both at
  // 20270104T000000Z cover the 4th, with the range ending on the 5th.
  if (range.to <= range.from) range.to = range.from.plusDays(1);
  return range;
}

// The range of <C:calendar-data><C:expand start=… end=…/></C:calendar-data> in a report's properties, if asked.
// Both ends are needed. limit-recurrence-set and limit-freebusy-set are ignored: the whole object is answered.
std::optional<app::CalendarRange> expand_range(const Element& report) {
  // Each step down tolerates a missing parent, so a report without properties or without
  // calendar-data simply has no expansion.
  const Element* prop = report.child(kDav, "prop");
  const Element* data = prop ? prop->child(kCalDav, "calendar-data") : nullptr;
  const Element* expand = data ? data->child(kCalDav, "expand") : nullptr;
  if (!expand) return std::nullopt;
  auto start = expand->attribute("start"), end = expand->attribute("end");
  // Unlike a time range, an expansion with one open side is refused, because a repeating task
  // would then have occurrences out to the far limit used by date_range.
  if (start.empty() || end.empty()) {
    throw Answer{precondition(Status::forbidden, "C:valid-filter", "An expansion needs a start and an end.")};
  }
  return date_range(start, end, "expansion");
}

// A calendar-query's filter: whether the collection's component is asked for, its time range, its property filters.
struct Query {
  // False means the answer is an empty multistatus and the collection is not read at all.
  bool component_matches = true;
  std::optional<app::CalendarRange> range;
  // Points into the parsed request body, so the Element the filter came from has to outlive the
  // Query.
  std::vector<const Element*> prop_filters;
};

// Narrows step by step from the calendar to its component. A level that is missing puts no
// condition on the rest, so an absent filter selects the whole collection.
Query read_filter(const Element* filter, CalendarCollection collection) {
  Query q;
  if (!filter) return q;
  const Element* calendar = filter->child(kCalDav, "comp-filter");
  if (!calendar) return q;
  if (!iequals(calendar->attribute("name"), "VCALENDAR")) {
    q.component_matches = false;
    return q;
  }
  const Element* comp = calendar->child(kCalDav, "comp-filter");
  if (!comp) return q;
  std::string_view wanted = collection == CalendarCollection::events ? "VEVENT" : "VTODO";
  // A filter for the other kind, such as VTODO on the events collection, selects nothing and is
  // not an error. The same goes for asking for objects that lack the collection's own component.
  if (!iequals(comp->attribute("name"), wanted) || comp->child(kCalDav, "is-not-defined")) {
    q.component_matches = false;
    return q;
  }
  if (const Element* tr = comp->child(kCalDav, "time-range")) {
    auto start = tr->attribute("start"), end = tr->attribute("end");
    // A time-range with neither side sets no range, so the query stays unlimited instead of
    // running over the wide default dates.
    if (!start.empty() || !end.empty()) q.range = date_range(start, end, "time range");
  }
  for (const auto& c : comp->children) {
    if (c.is(kCalDav, "prop-filter")) q.prop_filters.push_back(&c);
  }
  return q;
}

// Chooses the report by the body's root element. The three reports share the property request and
// the Writer; a branch that refuses returns its own answer and the Writer is dropped.
Response report(Context& ctx, Resource& r, const http::Request& req) {
  auto body = body_xml(req);
  if (!body) return text_answer(Status::bad_request, "A REPORT needs a body.");
  PropRequest pr = prop_request(&*body);
  Writer w("D:multistatus");

  if (body->is(kCalDav, "calendar-multiget")) {
    // The home is accepted as well, since each href names its own collection and one request may
    // mix events and tasks.
    if (r.kind != Kind::collection && r.kind != Kind::object && r.kind != Kind::home) {
      return precondition(Status::forbidden, "D:supported-report", "calendar-multiget is a report of a calendar.");
    }
    const auto expand = expand_range(*body);
    std::map<CalendarCollection, std::map<std::string, CalendarObject>> expanded;  // read once a collection
    for (const auto& c : body->children) {
      if (!c.is(kDav, "href")) continue;
      auto path = href_path(c.text);
      auto target = path ? resolve(*path) : std::nullopt;
      if (!target || target->kind != Kind::object) {
        // The href names no object here, so it is sent back as the client wrote it, letting the
        // client match the 404 to its request.
        write_status_response(w, trim(c.text), "HTTP/1.1 404 Not Found");
        continue;
      }
      if (expand) {
        auto it = expanded.find(target->collection);
        // The expansion is read for a whole collection at the first href that needs it, then
        // looked up by name, so a hundred hrefs in one collection cost one expanded read.
        if (it == expanded.end()) {
          it = expanded.emplace(target->collection, std::map<std::string, CalendarObject>{}).first;
          for (auto& o : need(ctx.calendars.expanded_objects(ctx.user, target->collection, std::nullopt, *expand))) {
            std::string name = o.name;
            it->second.emplace(std::move(name), std::move(o));
          }
        }
        // Copied and not moved, so the same href given twice still finds its text. A name absent
        // from the expansion leaves the object unset, and ctx.object below then looks it up
        // itself.
        if (auto found = it->second.find(target->name); found != it->second.end()) target->object = found->second;
      }
      // Uses the expanded object when one was set above, otherwise reads the stored one. A missing
      // object gets its own 404 and the other hrefs are still answered.
      if (!ctx.object(*target)) {
        write_status_response(w, href_of(*target), "HTTP/1.1 404 Not Found");
        continue;
      }
      write_response(w, ctx, *target, pr);
    }
    return multistatus(w.finish());
  }

  if (body->is(kCalDav, "calendar-query")) {
    if (r.kind != Kind::collection) {
      return precondition(Status::forbidden, "D:supported-report", "calendar-query is a report of a calendar.");
    }
    Query q = read_filter(body->child(kCalDav, "filter"), r.collection);
    const auto expand = expand_range(*body);
    // When the component does not match, the answer is still a 207 with no responses in it, which
    // a client reads as no results.
    if (q.component_matches) {
      std::vector<CalendarObject> found;
      if (expand) {
        // The filter chooses the objects, the expansion's range their occurrences.
        found = need(ctx.calendars.expanded_objects(ctx.user, r.collection, q.range, *expand));
      } else {
        found = need(ctx.calendars.objects(ctx.user, r.collection, q.range));
      }
      for (auto& o : found) {
        // An object has to pass every property filter, and with no filters std::all_of is true, so
        // all are kept. They are tested on the text about to be sent, which is the expanded one
        // when an expansion was asked for.
        bool keep = std::all_of(q.prop_filters.begin(), q.prop_filters.end(),
                                [&](const Element* f) { return prop_filter_matches(*f, o.text); });
        if (!keep) continue;
        std::string name = o.name;
        Resource m{Kind::object, r.collection, std::move(name), std::move(o)};
        write_response(w, ctx, m, pr);
      }
    }
    return multistatus(w.finish());
  }

  if (body->is(kDav, "sync-collection")) {
    if (r.kind != Kind::collection) {
      return precondition(Status::forbidden, "D:supported-report", "sync-collection is a report of a calendar.");
    }
    const Element* level = body->child(kDav, "sync-level");
    std::string_view lv = level ? trim(level->text) : "1";
    // Infinite is accepted too, since a calendar's objects have nothing below them and both levels
    // cover the same resources.
    if (lv != "1" && !iequals(lv, "infinite")) {
      return text_answer(Status::bad_request, "The sync level must be 1.");
    }
    const Element* token_el = body->child(kDav, "sync-token");
    std::string token = token_el ? std::string(trim(token_el->text)) : std::string();
    std::vector<CalendarObject> changed;
    std::vector<std::string> removed;
    std::string next;
    if (token.empty()) {
      // The first sync: everything there is, with the token read before it so no later change is missed.
      next = ctx.state(r.collection).sync_token;
      // A change that lands between the two reads can show up here and again in the next sync;
      // reading in the other order could lose it.
      changed = need(ctx.calendars.objects(ctx.user, r.collection, std::nullopt));
    } else {
      // A token the calendar does not accept leaves through need, where an error on the field
      // sync-token becomes the valid-sync-token precondition.
      auto changes = need(ctx.calendars.changes_since(ctx.user, r.collection, token));
      changed = std::move(changes.changed);
      removed = std::move(changes.removed);
      next = std::move(changes.sync_token);
    }
    for (auto& o : changed) {
      std::string name = o.name;
      Resource m{Kind::object, r.collection, std::move(name), std::move(o)};
      write_response(w, ctx, m, pr);
    }
    // Inside a sync report a response with status 404 tells the client to drop that object.
    for (const auto& name : removed) {
      write_status_response(w, href_of(Resource{Kind::object, r.collection, name}), "HTTP/1.1 404 Not Found");
    }
    // The client stores this token and sends it with its next sync; it belongs to the same state
    // as the responses above it.
    w.leaf("D:sync-token", next);
    return multistatus(w.finish());
  }

  return precondition(Status::forbidden, "D:supported-report", "That report is not supported here.");
}

// Gives the header as sent, quotes and "*" included, for put and remove to interpret. Nothing
// means the client set no condition.
std::optional<std::string> if_match_of(const http::Request& req) {
  std::string_view v = trim(req[bhttp::field::if_match]);
  if (v.empty()) return std::nullopt;
  return std::string(v);
}

// Turns the result of a put or remove into its answer. Refusals come here as values and not as
// errors, because the client needs to know which precondition failed: 412 for a stale copy, 403
// with a named tag for the others.
Response write_answer(const app::CalendarOperations::Write& write, bool removal) {
  using R = app::CalendarRefusal;
  switch (write.refusal) {
    case R::none: break;
    case R::stale:
      return text_answer(Status::precondition_failed,
                         write.message.empty() ? "The object changed since it was read." : write.message);
    case R::unsupported_data: return precondition(Status::forbidden, "C:supported-calendar-data", write.message);
    case R::unsupported_component:
      return precondition(Status::forbidden, "C:supported-calendar-component", write.message);
    case R::not_representable:
      return precondition(Status::forbidden, "C:valid-calendar-object-resource", write.message);
    case R::uid_conflict: return precondition(Status::forbidden, "C:no-uid-conflict", write.message);
  }
  // 201 is for a put that made a new object; an overwrite and a removal both answer 204.
  Response res{write.created && !removal ? Status::created : Status::no_content, 11};
  // Without this header the client has to fetch the object to learn its current tag before it can
  // make a conditional write.
  if (!removal && write.object) res.set(bhttp::field::etag, write.object->etag);
  return res;
}

bool is_calendar_type(std::string_view type) {
  // Drops parameters, so "text/calendar; charset=utf-8" passes. A request without a content type
  // passes as well, and its data is left for put to judge.
  type = trim(type.substr(0, type.find(';')));
  return type.empty() || iequals(type, "text/calendar");
}

Response get(Context& ctx, Resource& r, const http::Request& req) {
  // The other addresses have no content of their own, so someone opening one in a browser gets a
  // sentence on how to use it.
  if (r.kind != Kind::object) {
    return text_answer(Status::ok, "This is a CalDAV address: add it to a calendar app to plan the week with Orbela.");
  }
  const CalendarObject* o = ctx.object(r);
  if (!o) return text_answer(Status::not_found, "Not found.");
  std::string_view none_match = trim(req[bhttp::field::if_none_match]);
  // Looks for the tag anywhere in the header, so it is also found in a list of several tags or
  // behind a W/ prefix. Then only the tag is sent back, with no body.
  if (!none_match.empty() && (none_match == "*" || none_match.find(o->etag) != std::string_view::npos)) {
    Response res{Status::not_modified, 11};
    res.set(bhttp::field::etag, o->etag);
    return res;
  }
  Response res{Status::ok, 11};
  res.set(bhttp::field::content_type, "text/calendar; charset=utf-8");
  res.set(bhttp::field::etag, o->etag);
  res.body() = o->text;
  return res;
}

Response dispatch(Context& ctx, Resource& r, const http::Request& req) {
  // Derived from the request's one clock reading and taken in UTC, so writes do not depend on the
  // server's time zone.
  domain::Date today = domain::utcDateOf(ctx.now);
  switch (req.method()) {
    case Verb::get:
    case Verb::head: return get(ctx, r, req);
    case Verb::propfind: return propfind(ctx, r, req);
    case Verb::proppatch: return proppatch(ctx, r, req);
    case Verb::report: return report(ctx, r, req);
    case Verb::put: {
      if (r.kind != Kind::object) return text_answer(Status::method_not_allowed, "Only calendar objects are written.");
      if (!is_calendar_type(req[bhttp::field::content_type])) {
        return precondition(Status::forbidden, "C:supported-calendar-data", "Calendar objects are sent as text/calendar.");
      }
      // With "If-None-Match: *" a client says the object must not exist yet, which keeps two
      // clients from overwriting each other's new object.
      bool none_match_any = trim(req[bhttp::field::if_none_match]) == "*";
      // The name comes from the path and not from the data, and both conditions travel with the
      // write, so they are judged by put and not by an earlier check here.
      auto write = need(ctx.calendars.put(ctx.user, r.collection, r.name, req.body(), if_match_of(req), none_match_any, today));
      return write_answer(write, false);
    }
    case Verb::delete_: {
      if (r.kind != Kind::object) return text_answer(Status::forbidden, "The calendars themselves cannot be deleted.");
      auto write = need(ctx.calendars.remove(ctx.user, r.collection, r.name, if_match_of(req), today));
      return write_answer(write, true);
    }
    case Verb::move:
    case Verb::copy: return text_answer(Status::forbidden, "Calendar objects cannot be moved or copied.");
    default: break;
  }
  Response res = text_answer(Status::method_not_allowed, "Method not allowed.");
  res.set(bhttp::field::allow, kAllow);
  return res;
}

}  // namespace

Handler::Handler(app::CalendarOperations& calendars, std::function<std::int64_t()> clock)
    : calendars_(calendars), clock_(std::move(clock)) {}

// The order matters: redirect and OPTIONS come before the sign-in, so a client can discover the
// service without credentials, and everything else needs an account first.
Response Handler::handle(const http::Request& req) const {
  std::string_view raw_path = http::target_path(req.target());
  if (raw_path.starts_with("/.well-known/")) {
    Response res = text_answer(Status::moved_permanently, "Moved to /dav/.");
    res.set(bhttp::field::location, "/dav/");
    return res;
  }
  // Answered alike for any path. The DAV header is how a client learns that the server speaks
  // CalDAV.
  if (req.method() == Verb::options) {
    Response res{Status::ok, 11};
    res.set("DAV", "1, 3, calendar-access");
    res.set(bhttp::field::allow, kAllow);
    return res;
  }
  try {
    Context ctx{calendars_};
    ctx.now = clock_();
    // Comes before the path is decoded or resolved, so a caller who is not signed in gets a 401
    // whether or not the path names anything.
    auto [user, email] = sign_in(calendars_, req, ctx.now);
    ctx.user = user;
    ctx.email = std::move(email);
    auto path = http::percent_decode(raw_path);
    if (!path) return text_answer(Status::bad_request, "The request path is malformed.");
    // Tested before resolve, because a new calendar's path names no resource yet and would
    // otherwise be answered 404, hiding the real reason.
    if (req.method() == Verb::mkcalendar || req.method() == Verb::mkcol) {
      return precondition(Status::forbidden, "D:resource-must-be-null",
                          "Orbela has two calendars, events and tasks; others cannot be made.");
    }
    auto resource = resolve(*path);
    if (!resource) return text_answer(Status::not_found, "Not found.");
    Response res = dispatch(ctx, *resource, req);
    res.set("DAV", "1, 3, calendar-access");
    return res;
  } catch (Answer& a) {
    // Caught by non-const reference so that the response can be moved out. Other exception types
    // are not caught here and pass on to the caller.
    return std::move(a.response);
  }
}

}  // namespace orbela::dav
