// The page's table of the platform's keys as the build's tool prints it, held to the kit's
// list through the key map: every entry means what the kit says of its key, and every code
// of a platform key is there.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "platform/kit/keys.h"
#include "platform/web/keymap.h"

namespace {

using plat::PlatformKey;

// What one printed line says of a key; its code is the key of the map that holds the entry.
struct Entry {
  bool alt = false;
  std::string meaning;
  bool page = false;
};

// Returns whether the word was readable, which is apart from its value: "false" gives true and
// stores false, while any third word gives false.
bool ParseBool(const char* word, bool* value) {
  *value = std::string(word) == "true";
  return *value || std::string(word) == "false";
}

// The tool's table by code; a line it cannot read fails the test.
std::map<std::string, Entry> PrintedTable() {
  std::map<std::string, Entry> table;
  FILE* tool = popen(FFX_PAGE_KEYS, "r");
  if (tool == nullptr) {
    ADD_FAILURE() << "cannot run " << FFX_PAGE_KEYS;
    return table;
  }
  std::string lines;
  char line[256];
  while (std::fgets(line, sizeof line, tool) != nullptr) lines += line;
  // Waits for the tool to end, after its output has been read to the end. The tool exits with 1
  // when a platform key has no code on the page.
  const int status = pclose(tool);
  EXPECT_EQ(status, 0) << FFX_PAGE_KEYS << " failed";
  const std::string opening = "{\n";
  const std::string closing = "}\n";
  // The size is tested before the closing brace is compared, since the subtraction would wrap
  // round on a shorter output. An empty table, "{\n}\n", is just long enough at four characters.
  if (lines.compare(0, opening.size(), opening) != 0 ||
      lines.size() < opening.size() + closing.size() ||
      lines.compare(lines.size() - closing.size(), closing.size(), closing) != 0) {
    ADD_FAILURE() << "not one object literal:\n" << lines;
    return table;
  }
  std::size_t at = opening.size();
  while (at < lines.size() - closing.size()) {
    // Finds a line end each time, because the text is known to finish with one.
    const std::size_t end = lines.find('\n', at);
    const std::string text = lines.substr(at, end - at);
    at = end + 1;
    // Each array has one character more than the width in the format below, for the terminating
    // null.
    char code[64], alt[8], meaning[64], page[8];
    char after = 0;
    Entry entry;
    // The fifth conversion takes the comma after the brace. Without it a line cut off after the
    // `page` word would still give four and pass as read.
    const bool read = std::sscanf(text.c_str(),
                                  "  \"%63[^\"]\": { alt: %7[a-z], meaning: \"%63[^\"]\", "
                                  "page: %7[a-z] }%c",
                                  code, alt, meaning, page, &after) == 5 &&
                      after == ',' && ParseBool(alt, &entry.alt) && ParseBool(page, &entry.page);
    if (!read) {
      ADD_FAILURE() << "an entry that does not read: " << text;
      continue;
    }
    entry.meaning = meaning;
    // A repeated code fails the test and leaves the first entry in place.
    EXPECT_TRUE(table.emplace(code, entry).second) << code << " twice";
  }
  return table;
}

TEST(PageKeys, EachEntryMeansWhatTheKitSaysOfItsKey) {
  for (const auto& [code, entry] : PrintedTable()) {
    SCOPED_TRACE(code);
    const std::uint32_t key = plat::VirtualKeyOfWebKey(code.c_str(), "");
    // Asked with Alt held, so that keys which need Alt and keys which do not both give their
    // meaning.
    const PlatformKey withAlt = plat::PlatformKeyOfPress(key, true);
    const plat::PlatformKeyMeaning* meaning = plat::MeaningOf(withAlt);
    // Ends the test here, as the lines below read through the pointer.
    ASSERT_NE(meaning, nullptr) << "no platform key";
    EXPECT_EQ(entry.meaning, meaning->name);
    EXPECT_EQ(entry.page, meaning->onPage);
    // Without Alt, a key that needs it must mean nothing, and another must mean the same as
    // before: Enter gives kNone, F11 keeps its meaning.
    EXPECT_EQ(plat::PlatformKeyOfPress(key, false), entry.alt ? PlatformKey::kNone : withAlt);
  }
}

TEST(PageKeys, EveryCodeOfAPlatformKeyIsInTheTable) {
  // The visitor is a plain function pointer, so its lambda cannot capture; what it needs travels
  // through `context` in this struct.
  struct Seen {
    std::map<std::string, Entry> table;
    std::set<std::string> codes;
  } seen{PrintedTable(), {}};
  plat::ForEachWebKeyCode(
      [](const char* code, void* context) {
        Seen& state = *static_cast<Seen*>(context);
        // The set stores its own copy of the code, which it needs because the walk reuses its
        // buffer.
        EXPECT_TRUE(state.codes.insert(code).second) << code << " twice";
        const std::uint32_t key = plat::VirtualKeyOfWebKey(code, "");
        EXPECT_NE(key, 0u) << code << " is no key of the map";
        const bool platform = plat::PlatformKeyOfPress(key, true) != PlatformKey::kNone;
        // Checks both ways: a platform key's code must be in the table, and another key's must
        // not.
        EXPECT_EQ(state.table.count(code), platform ? 1u : 0u) << code;
      },
      &seen);
  // The last of the function keys, so the walk is seen to include the end of a run.
  EXPECT_EQ(seen.codes.count("F24"), 1u);
  // Both Enter keys and the two function keys, as the page's own tests press them.
  const struct {
    const char* code;
    bool alt;
    const char* meaning;
    bool page;
  } named[] = {
      {"Enter", true, "switchScreen", true},
      {"NumpadEnter", true, "switchScreen", true},
      {"F11", false, "switchScreen", true},
      {"F12", false, "savePicture", false},
  };
  for (const auto& key : named) {
    const auto found = seen.table.find(key.code);
    ASSERT_NE(found, seen.table.end()) << key.code;
    EXPECT_EQ(found->second.alt, key.alt) << key.code;
    EXPECT_EQ(found->second.meaning, key.meaning) << key.code;
    EXPECT_EQ(found->second.page, key.page) << key.code;
  }
}

}  // namespace
