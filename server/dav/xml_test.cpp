/*
 * Checks parse and Writer from the outside, through the tree and the text they return. One test
 * reads a body that mixes prefixes and a default namespace, one feeds parse a table of bodies it
 * must refuse, and one writes an answer and parses it again, so that escaping and namespace
 * declarations are tested against a real parser.
 */
#include "dav/xml.hpp"

#include <gtest/gtest.h>

namespace orbela::dav {
namespace {

TEST(DavXml, ReadsNamespacedElementsTextAndAttributes) {
  auto doc = parse(R"(<?xml version="1.0"?>
<x:propfind xmlns:x="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><x:prop><c:calendar-data/>
<x:displayname/><other xmlns="urn:example">a &amp; b</other></x:prop>
<c:time-range start="20270104T000000Z"/></x:propfind>)");
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_TRUE(doc->is(kDav, "propfind"));
  const Element* prop = doc->child(kDav, "prop");
  ASSERT_NE(prop, nullptr);
  // The line break between the elements becomes text of prop, not a child, so the count is 3.
  ASSERT_EQ(prop->children.size(), 3u);
  EXPECT_TRUE(prop->children[0].is(kCalDav, "calendar-data"));
  EXPECT_EQ(prop->children[2].qname, (QName{"urn:example", "other"}));
  EXPECT_EQ(prop->children[2].text, "a & b");
  EXPECT_EQ(doc->child(kCalDav, "time-range")->attribute("start"), "20270104T000000Z");
}

TEST(DavXml, RefusesWhatIsNotAPlainBoundedDocument) {
  // 40 levels against the default max_depth of 32, in only 280 bytes, so depth is what refuses it.
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "<a>";
  for (int i = 0; i < 40; ++i) deep += "</a>";
  // The root and 100001 children exceed max_elements of 100000, while the body of about 400 KB
  // stays under the 1 MiB size bound.
  std::string wide = "<a>";
  for (int i = 0; i < 100001; ++i) wide += "<b/>";
  wide += "</a>";
  const std::string laughs = R"(<?xml version="1.0"?>
<!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
<!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;">
<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
<!ENTITY lol9 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;">]>
<D:propfind xmlns:D="DAV:"><D:prop><D:displayname>&lol9;</D:displayname></D:prop></D:propfind>)";
  const std::string external = R"(<?xml version="1.0"?>
<!DOCTYPE r [<!ENTITY xxe SYSTEM "file:///etc/passwd">]><D:propfind xmlns:D="DAV:">&xxe;</D:propfind>)";
  const std::string external_dtd = R"(<?xml version="1.0"?>
<!DOCTYPE r SYSTEM "http://127.0.0.1:9/evil.dtd"><D:propfind xmlns:D="DAV:"/>)";
  // An entity reference with no declaration at all.
  const std::string undeclared = R"(<D:propfind xmlns:D="DAV:"><D:prop>&xxe;</D:prop></D:propfind>)";
  struct Case {
    const char* what;
    std::string body;
  } cases[] = {
      {"unclosed element", "<D:propfind xmlns:D=\"DAV:\"><D:prop>"},
      {"not XML", "hello"},
      {"unbound prefix", "<D:propfind/>"},
      {"billion laughs", laughs},
      {"external entity", external},
      {"external document type", external_dtd},
      {"undeclared entity", undeclared},
      {"too deep", deep},
      {"too many elements", wide},
      {"too large", "<a>" + std::string(1100 * 1024, 'x') + "</a>"},
  };
  // Just the refusal is checked, not its message; what names the failing row, and EXPECT lets the
  // remaining rows run.
  for (const auto& c : cases) {
    auto doc = parse(c.body);
    EXPECT_FALSE(doc) << c.what;
  }
}

TEST(DavXml, WritesEscapedTextUnderDeclaredPrefixes) {
  Writer w("D:multistatus");
  // The two QName calls cover both branches without a fixed prefix: a foreign namespace bound to
  // X, and no namespace.
  w.open("D:response").leaf("D:href", "/dav/a&b<c>").empty(QName{"urn:example", "odd"}).empty(QName{"", "bare"});
  w.close("D:response");
  std::string xml = w.finish();
  EXPECT_NE(xml.find("xmlns:D=\"DAV:\""), std::string::npos);
  EXPECT_NE(xml.find("xmlns:ICAL=\"http://apple.com/ns/ical/\""), std::string::npos);
  EXPECT_NE(xml.find("<D:href>/dav/a&amp;b&lt;c&gt;</D:href>"), std::string::npos);
  EXPECT_NE(xml.find("<X:odd xmlns:X=\"urn:example\"/>"), std::string::npos);
  // What it writes reads back.
  auto back = parse(xml);
  ASSERT_TRUE(back) << back.error();
  const Element* response = back->child(kDav, "response");
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->child(kDav, "href")->text, "/dav/a&b<c>");
  EXPECT_NE(response->child("urn:example", "odd"), nullptr);
  EXPECT_NE(response->child("", "bare"), nullptr);
}

}  // namespace
}  // namespace orbela::dav
