/*
 * Checks that nameKey gives equal keys to spellings of one name and different keys to different
 * names, and that requireName returns trimmed text with its key, or an error naming the field. The
 * later tests cover the text helpers for Markdown, UUIDs and prefixes. The tests share no changing
 * state, so their order does not matter.
 */
#include "domain/names.hpp"

#include <gtest/gtest.h>

#include "domain/text.hpp"

namespace orbela::domain {
namespace {

TEST(DomainNameKey, SameNameInAnyCaseGivesOneKey) {
  // Each row: names that must collide.
  const std::vector<std::vector<std::string>> groups = {
      {"Работа", "РАБОТА", "работа", "  Работа  ", "рАбОтА"},
      {"Città", "CITTÀ", "città", "Citta\xCC\x80", "CITTA\xCC\x80"},  // composed and decomposed à
      {"Ёлка", "ЁЛКА", "Е\xCC\x88лка"},                                  // Ё, and Е + combining diaeresis
      {"Йога", "ЙОГА", "И\xCC\x86ога"},
      {"Straße", "STRASSE", "strasse"},
      {"Ελλάδα", "ΕΛΛΆΔΑ", "ελλάδα"},
      {"Σοφός", "ΣΟΦΌΣ"},  // final sigma folds like sigma
      {"Łódź", "ŁÓDŹ"},
      {"Œuvre", "œuvre"},
      {"Work", "WORK", "\xC2\xA0work\xE2\x80\x83"},  // no-break space and em space trimmed
      {"Ґанок", "ґанок"},
      {"Ўзбек", "ўзбек"},
  };
  // Comparing with the first entry is enough, since equality carries over to the other pairs of
  // the row.
  for (const auto& group : groups) {
    for (const auto& name : group) {
      EXPECT_EQ(nameKey(name), nameKey(group.front())) << name << " vs " << group.front();
    }
  }
}

TEST(DomainNameKey, DifferentNamesStayDifferent) {
  const std::vector<std::string> names = {"Работа", "Робота", "Città", "Citta", "Ель", "Ёль", "Work", "Work 2",
                                          "Wörk", "e", "é", "ε"};
  // Inequality does not carry over, so each pair is compared: 12 names give 66 pairs.
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      EXPECT_NE(nameKey(names[i]), nameKey(names[j])) << names[i] << " vs " << names[j];
    }
  }
}

TEST(DomainNameKey, InnerSpacesAndOtherScriptsAreKept) {
  // The outer spaces go but the two inner ones stay, so names differing in inner spacing keep
  // separate keys.
  EXPECT_EQ(nameKey("  Home  Office "), "home  office");
  EXPECT_EQ(nameKey("仕事"), "仕事");
  EXPECT_EQ(nameKey("Дом 🏠"), "дом 🏠");
}

TEST(DomainRequireName, TrimsAndRefusesBlankOrLongNames) {
  auto ok = requireName("  Семья ", "name");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->text, "Семья");
  EXPECT_EQ(ok->key, "семья");

  // In order: empty, blank with a no-break space, one character over the limit, and a byte that
  // UTF-8 does not allow.
  for (const std::string& bad : {std::string(""), std::string(" \t\xC2\xA0"), std::string(kMaxTitle + 1, 'x'),
                                 std::string("bad \xFF byte")}) {
    auto r = requireName(bad, "roles[1].name");
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().field, "roles[1].name");
  }
  // The limit counts characters, not bytes: 500 Cyrillic letters are 1000 bytes.
  std::string cyrillic;
  for (std::size_t i = 0; i < kMaxTitle; ++i) cyrillic += "ж";
  EXPECT_TRUE(requireName(cyrillic, "name"));
}

TEST(DomainText, MarkdownKeepsTextAndStoresBlankAsNull) {
  EXPECT_EQ(*optionalMarkdown(std::nullopt, "description"), std::nullopt);
  EXPECT_EQ(*optionalMarkdown("   \n", "description"), std::nullopt);
  // The first * unwraps the Result, the second the optional text. Leading spaces survive, as they
  // carry meaning in Markdown.
  EXPECT_EQ(**optionalMarkdown("  - [ ] item\n", "description"), "  - [ ] item\n");
  auto tooLong = optionalMarkdown(std::string(kMaxMarkdown + 1, 'a'), "text");
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.error().field, "text");
}

TEST(DomainText, UuidsAreCheckedAndLowerCased) {
  EXPECT_EQ(*requireUuid("0F8FAD5B-D9CB-469F-A165-70867728950E", "id"), "0f8fad5b-d9cb-469f-a165-70867728950e");
  // One digit short, hyphens missing, a last letter that is not hexadecimal, empty, and a path.
  for (const char* bad : {"0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5bd9cb469fa16570867728950e",
                          "0f8fad5b-d9cb-469f-a165-70867728950g", "", "../../etc/passwd"}) {
    EXPECT_FALSE(requireUuid(bad, "id")) << bad;
  }
}

TEST(DomainText, PrefixCutsWholeCharacters) {
  // A ж takes two bytes, so counting bytes would give one letter here instead of two.
  EXPECT_EQ(utf8Prefix("жжж", 2), "жж");
  EXPECT_EQ(utf8Prefix("ab", 5), "ab");
}

}  // namespace
}  // namespace orbela::domain
