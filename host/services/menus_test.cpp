/*
 * Sends the menu service JSON commands through the bridge as a page would, then checks the replies
 * and what the fake platform recorded: the menu bar, the pop-up and the delivered events. Menus
 * are built from the leaves up, because a submenu or a bar names its entries by resource ids that
 * earlier menu.new calls returned. The accelerator conversion is a free function and is tested
 * without a host.
 */
#include "services/menus.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "bridge/event_hub.hpp"
#include "services/images.hpp"
#include "tests/fake_platform.hpp"

namespace orbela::services {
namespace {

namespace json = boost::json;

// Each test makes its own, so resource ids and the platform's records do not carry over from one
// test to the next.
struct MenuHost : testing::TestHost {
  MenuHost() {
    host.add_service(std::make_unique<Images>());
    host.add_service(std::make_unique<Menus>());
  }
  // A failed call is reported with its message and gives null, so the test goes on. Where the
  // caller then reads a member with .at(), as make() does, that read throws instead.
  json::value ok(const std::string& message) {
    auto r = call(message);
    EXPECT_TRUE(r) << message << ": " << (r ? "" : r.error().message);
    return r ? *r : json::value(nullptr);
  }
  // The id comes back as JSON text, not as a number, so that it can be pasted straight into later
  // messages: an id of 5 gives "items":[5].
  std::string make(const std::string& args) {
    return json::serialize(ok(R"({"command":"menu.new","args":)" + args + "}").at("rid"));
  }
};

// In "Ctrl++" the first plus separates and the second is the key, named "plus" in the result.
// Letters become lower case, so Shift+S gives <Shift>s.
TEST(MenuAccelerators, BecomeGtkAccelerators) {
  const std::pair<std::string_view, std::string_view> good[] = {
      {"CmdOrCtrl+Shift+S", "<Primary><Shift>s"}, {"Alt+F4", "<Alt>F4"}, {"Ctrl++", "<Control>plus"},
      {"Enter", "Return"},                        {"Super+PageDown", "<Super>Page_Down"},
  };
  // An unexpected error turns into "?", which matches none of the expected strings, so it shows up
  // as an ordinary mismatch.
  for (const auto& [in, out] : good) EXPECT_EQ(gtk_accelerator(in).value_or("?"), out) << in;
  for (std::string_view bad : {"", "Hyper+A", "Ctrl+F25", "Ctrl+Banana"}) EXPECT_FALSE(gtk_accelerator(bad)) << bad;
}

TEST(Menus, BuiltEditedAndShownAsTheMenuBar) {
  MenuHost m;
  const auto save = m.make(R"({"kind":"item","id":"save","text":"Save","accelerator":"CmdOrCtrl+S"})");
  const auto wrap = m.make(R"({"kind":"check","id":"wrap","text":"Wrap"})");
  const auto open = m.make(R"({"kind":"item","id":"open","text":"Open"})");
  const auto file = m.make(R"({"kind":"submenu","text":"File","items":[)" + save + "]}");
  const auto bar = m.make(R"({"items":[)" + file + "]}");
  // The submenu starts as [save]. Appending wrap and prepending open gives [open, save, wrap], the
  // order that the indexes below rely on.
  m.ok(R"({"command":"menu.append","args":{"rid":)" + file + R"(,"items":[)" + wrap + "]}}");
  m.ok(R"({"command":"menu.prepend","args":{"rid":)" + file + R"(,"items":[)" + open + "]}}");
  EXPECT_EQ(m.ok(R"({"command":"menu.setAsAppMenu","args":{"rid":)" + bar + "}}"), json::value(nullptr));

  ASSERT_TRUE(m.platform.menu_bar);
  // This reference serves for the first look. After an edit the checks start from menu_bar again,
  // since a refresh may have replaced the entries it points into.
  const MenuEntry& shown = m.platform.menu_bar->children.at(0);
  EXPECT_EQ(shown.text, "File");
  ASSERT_EQ(shown.children.size(), 3u);
  EXPECT_EQ(shown.children[0].text, "Open");
  EXPECT_EQ(shown.children[1].accelerator, "<Primary>s");
  EXPECT_EQ(shown.children[2].kind, MenuEntry::Kind::Check);

  // A change to an installed menu reaches the bar at once.
  m.ok(R"({"command":"menu.setText","args":{"rid":)" + save + R"(,"text":"Save All"}})");
  m.ok(R"({"command":"menu.setEnabled","args":{"rid":)" + open + R"(,"enabled":false}})");
  EXPECT_EQ(m.platform.menu_bar->children[0].children[1].text, "Save All");
  EXPECT_FALSE(m.platform.menu_bar->children[0].children[0].enabled);
  // The bar's one direct child is File, so finding "wrap" shows that the lookup by id goes down
  // into submenus.
  EXPECT_EQ(m.ok(R"({"command":"menu.get","args":{"rid":)" + bar + R"(,"id":"wrap"}})").at("kind"), json::value("check"));
  // Removing position 0 returns the entry and leaves [save, wrap]. Its resource lives on, so the
  // same id can be inserted again at position 1, giving [save, open, wrap].
  EXPECT_EQ(m.ok(R"({"command":"menu.removeAt","args":{"rid":)" + file + R"(,"position":0}})").at("id"), json::value("open"));
  m.ok(R"({"command":"menu.insert","args":{"rid":)" + file + R"(,"items":[)" + open + R"(],"position":1}})");
  EXPECT_EQ(m.ok(R"({"command":"menu.items","args":{"rid":)" + file + "}}").as_array().at(1).at("id"), json::value("open"));
  m.ok(R"({"command":"menu.remove","args":{"rid":)" + file + R"(,"item":)" + open + "}}");
  EXPECT_EQ(m.platform.menu_bar->children[0].children.size(), 2u);

  // A help submenu goes to the end of the bar.
  const auto help = m.make(R"({"kind":"submenu","text":"Help"})");
  m.ok(R"({"command":"menu.setAsHelpMenu","args":{"rid":)" + help + "}}");
  EXPECT_EQ(m.platform.menu_bar->children.back().text, "Help");
}

TEST(Menus, ActivationTogglesChecksAndReachesListeners) {
  MenuHost m;
  const auto wrap = m.make(R"({"kind":"check","id":"wrap","text":"Wrap"})");
  const auto menu = m.make(R"({"items":[)" + wrap + "]}");
  m.ok(R"({"command":"event.listen","args":{"event":"menu:activated","handler":7}})");
  m.ok(R"({"command":"menu.popup","args":{"rid":)" + menu + R"(,"x":10,"y":20}})");
  ASSERT_TRUE(m.platform.popped_up && m.platform.popped_up_at);
  EXPECT_EQ(m.platform.popped_up_at->y, 20);
  // Plays the desktop's part: the action string stored in the pop-up's entry is all the service
  // gets to find the item by.
  m.platform.menu_activated(m.platform.popped_up->children.at(0).action);
  EXPECT_EQ(m.ok(R"({"command":"menu.isChecked","args":{"rid":)" + wrap + "}}"), json::value(true));
  ASSERT_EQ(m.platform.delivered.size(), 1u);
  // The event already says checked is true, so the toggle happens before the event is emitted.
  // Comparing parsed values keeps the order of the keys out of the test.
  EXPECT_EQ(m.platform.delivered[0].payload.at("payload"),
            json::parse(R"({"id":"wrap","rid":)" + wrap + R"(,"checked":true})"));
  // A disabled item does nothing.
  m.ok(R"({"command":"menu.setEnabled","args":{"rid":)" + wrap + R"(,"enabled":false}})");
  // The activation is passed in by hand, so nothing in a toolkit holds it back; the service itself
  // has to look at whether the item is enabled.
  m.platform.menu_activated(m.platform.popped_up->children.at(0).action);
  EXPECT_EQ(m.ok(R"({"command":"menu.isChecked","args":{"rid":)" + wrap + "}}"), json::value(true));
  EXPECT_EQ(m.platform.delivered.size(), 1u);
}

TEST(Menus, MalformedRequestsAreRefused) {
  MenuHost m;
  const auto item = m.make(R"({"kind":"item","text":"A"})");
  const auto sub = m.make(R"({"kind":"submenu","text":"S"})");
  const auto menu = m.make("{}");
  // In order: an unknown kind, an accelerator with an unknown key, appending to a plain item, a
  // submenu put into itself, a top-level menu used as an entry, the check state of an item that is
  // no check item, a submenu as the menu bar, and an id that no resource has.
  for (const std::string& bad : {
           std::string(R"({"command":"menu.new","args":{"kind":"wheel"}})"),
           std::string(R"({"command":"menu.new","args":{"kind":"item","accelerator":"Ctrl+Banana"}})"),
           R"({"command":"menu.append","args":{"rid":)" + item + R"(,"items":[)" + sub + "]}}",
           R"({"command":"menu.append","args":{"rid":)" + sub + R"(,"items":[)" + sub + "]}}",
           R"({"command":"menu.append","args":{"rid":)" + sub + R"(,"items":[)" + menu + "]}}",
           R"({"command":"menu.isChecked","args":{"rid":)" + item + "}}",
           R"({"command":"menu.setAsAppMenu","args":{"rid":)" + sub + "}}",
           std::string(R"({"command":"menu.text","args":{"rid":4242}})"),
       }) {
    auto r = m.call(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().kind, bridge::ErrorKind::Invalid) << bad;
  }
  EXPECT_FALSE(m.platform.menu_bar);
}

}  // namespace
}  // namespace orbela::services
