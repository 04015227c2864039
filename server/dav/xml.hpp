// The XML of WebDAV requests and answers, with libxml2: request bodies are read into a small tree of namespaced
// elements with entity expansion, DTD loading and network access off, and a bound on size and depth; answers are
// written with the DAV, CalDAV, calendar server and Apple namespaces declared once on the root element.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbela::dav {

inline constexpr std::string_view kDav = "DAV:";
inline constexpr std::string_view kCalDav = "urn:ietf:params:xml:ns:caldav";
inline constexpr std::string_view kCalServer = "http://calendarserver.org/ns/";
inline constexpr std::string_view kAppleIcal = "http://apple.com/ns/ical/";

// A namespaced element name.
struct QName {
  std::string ns;
  std::string name;
  bool operator==(const QName&) const = default;
};

struct Element {
  QName qname;
  std::vector<std::pair<std::string, std::string>> attributes;  // unqualified attributes, by local name
  std::string text;                                            // the element's own text, concatenated
  std::vector<Element> children;

  bool is(std::string_view ns, std::string_view name) const { return qname.ns == ns && qname.name == name; }
  // The first child of that name, or nullptr.
  const Element* child(std::string_view ns, std::string_view name) const;
  std::string_view attribute(std::string_view name) const;
};

struct XmlLimits {
  std::size_t max_bytes = 1024 * 1024;  // the service's body limit
  int max_depth = 32;
  std::size_t max_elements = 100000;
};

// The document element of a body, or why it is refused (malformed, a document type declaration, too large or too
// deep). A document type is refused outright: no request of this protocol needs one, and entity tricks need it.
std::expected<Element, std::string> parse(std::string_view body, const XmlLimits& limits = {});

// Text and attribute escaping.
std::string escape(std::string_view text);

// Writes a document whose root declares the four namespaces with the prefixes D, C, CS and ICAL.
class Writer {
 public:
  // Opens the root element ("D:multistatus").
  explicit Writer(std::string_view root);
  Writer& open(std::string_view tag);
  Writer& close(std::string_view tag);
  Writer& empty(std::string_view tag);
  Writer& leaf(std::string_view tag, std::string_view text);
  // An element of any namespace with no content, declaring its namespace when it has no prefix of ours.
  Writer& empty(const QName& name);
  Writer& open(const QName& name);
  Writer& close(const QName& name);
  Writer& raw(std::string_view xml);
  std::string finish();

 private:
  std::string root_;
  std::string out_;
};

// The prefix this writer uses for a namespace, or an empty view when it has none.
std::string_view prefix_of(std::string_view ns);

}  // namespace orbela::dav
