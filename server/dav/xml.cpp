/*
 * Turns a request body into a tree of Elements and builds answer text by appending to one string.
 * parse checks the raw bytes first, lets libxml2 build its own tree, then has a Converter copy
 * that into plain strings, so the result outlives the libxml2 document. Writer keeps no stack of
 * open tags: callers close them in reverse order and call finish last. The prefixes given by
 * prefix_of have to agree with the declarations in the Writer constructor.
 */
#include "dav/xml.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <mutex>
#include <new>

namespace orbela::dav {

const Element* Element::child(std::string_view ns, std::string_view name) const {
  for (const auto& c : children) {
    if (c.is(ns, name)) return &c;
  }
  return nullptr;
}

// An absent attribute and one with an empty value both give an empty view; a found value is a view
// into this Element.
std::string_view Element::attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes) {
    if (key == name) return value;
  }
  return {};
}

namespace {

std::string str(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

// One Converter serves one body: elements keeps counting across the recursion, so its bound covers
// the whole tree, not one level.
struct Converter {
  const XmlLimits& limits;
  std::size_t elements = 0;

  std::expected<Element, std::string> convert(xmlNode* node, int depth) {
    if (depth > limits.max_depth) return std::unexpected("The XML body is nested too deeply.");
    if (++elements > limits.max_elements) return std::unexpected("The XML body has too many elements.");
    Element e;
    e.qname.name = str(node->name);
    if (node->ns) e.qname.ns = str(node->ns->href);
    for (xmlAttr* a = node->properties; a; a = a->next) {
      // libxml2 allocates this string, hence the xmlFree below. It can be null when the attribute
      // is empty, which str turns into an empty string.
      xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
      e.attributes.emplace_back(str(a->name), str(value));
      xmlFree(value);
    }
    for (xmlNode* c = node->children; c; c = c->next) {
      if (c->type == XML_ELEMENT_NODE) {
        auto child = convert(c, depth + 1);
        if (!child) return child;
        e.children.push_back(std::move(*child));
      } else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
        // Text on both sides of a child element is joined, with nothing marking where the child
        // stood.
        e.text += str(c->content);
      } else if (c->type == XML_ENTITY_REF_NODE) {
        return std::unexpected("The XML body refers to an entity.");
      }
    }
    return e;
  }
};

void init_once() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace

std::expected<Element, std::string> parse(std::string_view body, const XmlLimits& limits) {
  if (body.size() > limits.max_bytes) return std::unexpected("The XML body is too large.");
  // No request of this protocol declares a document type; refusing it keeps entity declarations away entirely.
  if (body.find("<!DOCTYPE") != std::string_view::npos || body.find("<!ENTITY") != std::string_view::npos) {
    return std::unexpected("The XML body declares a document type.");
  }
  init_once();
  // No XML_PARSE_NOENT (entities stay unexpanded), no XML_PARSE_DTDLOAD, no network, no huge documents.
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), &xmlFreeParserCtxt);
  if (!ctxt) throw std::bad_alloc();
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlCtxtReadMemory(ctxt.get(), body.data(), static_cast<int>(body.size()), "request.xml", nullptr, options),
      &xmlFreeDoc);
  // A prefix bound to no namespace is only a warning to libxml2; an element of no known namespace means nothing here.
  if (!doc || !ctxt->wellFormed || !ctxt->nsWellFormed) return std::unexpected("The XML body is malformed.");
  // The search above compares single bytes, so a UTF-16 body would not match it; the parsed tree
  // shows a document type whatever the encoding.
  if (doc->intSubset || doc->extSubset) return std::unexpected("The XML body declares a document type.");
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root) return std::unexpected("The XML body is empty.");
  Converter converter{limits};
  // The root counts as depth 1, so a max_depth of 32 refuses the 33rd level.
  return converter.convert(root, 1);
}

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // An XML parser reads a literal carriage return as a line feed; the character reference
      // keeps it.
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string_view prefix_of(std::string_view ns) {
  if (ns == kDav) return "D";
  if (ns == kCalDav) return "C";
  if (ns == kCalServer) return "CS";
  if (ns == kAppleIcal) return "ICAL";
  return {};
}

Writer::Writer(std::string_view root) : root_(root) {
  out_ = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<";
  out_ += root;
  out_ += " xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\" xmlns:CS=\"http://calendarserver.org/ns/\""
          " xmlns:ICAL=\"http://apple.com/ns/ical/\">";
}

Writer& Writer::open(std::string_view tag) {
  out_ += '<';
  out_ += tag;
  out_ += '>';
  return *this;
}

Writer& Writer::close(std::string_view tag) {
  out_ += "</";
  out_ += tag;
  out_ += '>';
  return *this;
}

Writer& Writer::empty(std::string_view tag) {
  out_ += '<';
  out_ += tag;
  out_ += "/>";
  return *this;
}

Writer& Writer::leaf(std::string_view tag, std::string_view text) {
  open(tag);
  out_ += escape(text);
  return close(tag);
}

namespace {
// "D:getetag", or "X:name" with its namespace declared for one of no prefix of ours (or none at all).
std::string tag_of(const QName& name, bool declare) {
  auto prefix = prefix_of(name.ns);
  if (!prefix.empty()) return std::string(prefix) + ":" + name.name;
  std::string tag = name.ns.empty() ? name.name : "X:" + name.name;
  // The declaration sits on the element itself, so X can stand for a different namespace on each
  // element. An empty xmlns cancels an inherited default namespace.
  if (declare) tag += name.ns.empty() ? " xmlns=\"\"" : " xmlns:X=\"" + escape(name.ns) + "\"";
  return tag;
}
}  // namespace

Writer& Writer::empty(const QName& name) { return empty(tag_of(name, true)); }
Writer& Writer::open(const QName& name) { return open(tag_of(name, true)); }
// An end tag cannot carry attributes, so the declaration is left out here.
Writer& Writer::close(const QName& name) { return close(tag_of(name, false)); }

Writer& Writer::raw(std::string_view xml) {
  out_ += xml;
  return *this;
}

std::string Writer::finish() {
  close(root_);
  out_ += '\n';
  // This moves the buffer out, so finish is the last call on a Writer.
  return std::move(out_);
}

}  // namespace orbela::dav
