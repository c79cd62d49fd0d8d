// Prints the page's table of the platform's keys as a JavaScript object literal, for the
// build to put into the page (make_page.cmake): each key event `code` whose virtual key is a
// platform key, with whether it needs Alt, what it means and whether the page carries that
// out itself. The codes come from the page's key map, the keys from the kit's list.
//   ffx_page_keys > table.js
#include <cstdio>
#include <iterator>

#include "platform/kit/keys.h"
#include "platform/web/keymap.h"

namespace {

constexpr int kListed = static_cast<int>(std::size(plat::kPlatformKeys));
// The page looks a key up by its code alone, so a key cannot mean two things there.
static_assert(plat::kMostTakenKeys == kListed, "the page's table has one entry a key");

struct Table {
  bool found[kListed] = {};  // the listed key has a code of the page's
  bool failed = false;
};

void PrintEntry(const char* code, void* context) {
  Table& table = *static_cast<Table*>(context);
  // By its place: no platform key types a letter, so no layout makes it another key.
  const std::uint32_t key = plat::VirtualKeyOfWebKey(code, "");
  for (int i = 0; i < kListed; ++i) {
    const plat::PlatformKeyPress& press = plat::kPlatformKeys[i];
    if (press.key != key) continue;
    const plat::PlatformKeyMeaning* meaning = plat::MeaningOf(press.meaning);
    if (meaning == nullptr) {
      std::fprintf(stderr, "ffx_page_keys: the meaning of key 0x%02X has no name in keys.h\n",
                   static_cast<unsigned>(key));
      table.failed = true;
      return;
    }
    std::printf("  \"%s\": { alt: %s, meaning: \"%s\", page: %s },\n", code,
                press.needsAlt ? "true" : "false", meaning->name,
                meaning->onPage ? "true" : "false");
    table.found[i] = true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s (no arguments): prints the page's table of platform keys\n",
                 argv[0]);
    return 2;
  }
  Table table;
  std::printf("{\n");
  plat::ForEachWebKeyCode(PrintEntry, &table);
  std::printf("}\n");
  for (int i = 0; i < kListed; ++i) {
    if (!table.found[i]) {
      std::fprintf(stderr, "ffx_page_keys: no key of the page has the platform key 0x%02X\n",
                   static_cast<unsigned>(plat::kPlatformKeys[i].key));
      table.failed = true;
    }
  }
  return table.failed || std::fflush(stdout) != 0 ? 1 : 0;
}
