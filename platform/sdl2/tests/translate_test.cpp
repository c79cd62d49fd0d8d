// What SDL's events mean to the back end, for events made by hand: the input reported, the
// text event a key takes with it, and the back end's own redraws.
#include "platform/sdl2/translate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

using plat::InputKind;

// Makes a key press or release by hand. `type` and `key.type` share one place in the SDL_Event
// union; KeyMeaning reads it through `key.type` to tell a press from a release. `mod` carries the
// modifiers held at that moment, which decide whether Enter is the program's or the platform's.
SDL_Event Key(Uint32 type, SDL_Keycode key, SDL_Scancode scancode, bool repeat = false,
              Uint16 mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = type;
  event.key.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  return event;
}

// Makes the event SDL sends for typed text. strncpy stops one byte short of the array and fills up
// with zeros behind a shorter string, so the one and two byte texts used here end in a zero.
SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

// The cast is needed because SDL keeps the window event's code in a Uint8. The event's data1 and
// data2 are not filled in: WindowMeaning looks at the code alone.
SDL_Event Window(SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(what);
  return event;
}

// For events whose type alone settles the meaning, such as SDL_QUIT and SDL_MOUSEMOTION.
SDL_Event Of(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

// One event with the meaning expected of it. The cases below fill it by position, so the order of
// the fields counts: the four flags at the end would still compile if two were swapped.
struct Case {
  // Becomes the last part of the test's name, so it must be unique within its suite and hold only
  // letters, digits and underscores.
  const char* name;
  SDL_Event event;
  std::optional<SDL_Event> next;  // the event after it in SDL's queue, if any
  // What it means; for input not reported, `kind` and the key's fields are not looked at.
  bool reports;
  InputKind kind;
  std::uint32_t key;
  char text;
  bool repeat;
  // This flag and the two below it are compared for input not reported as well.
  bool takesNext;
  bool redraws;
  bool changesDisplay;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing case would be printed as the raw bytes of its events.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Carries the parameter only. Both suites below run the same test body over their own cases.
class Meaning : public ::testing::TestWithParam<Case> {};

// Checks first what holds for an event of either sort, then the input itself where one is
// reported.
TEST_P(Meaning, IsAsExpected) {
  const Case& c = GetParam();
  // The pointer leads into the parameter's own optional, which outlives the call; an empty
  // optional becomes null, as when SDL's queue holds nothing more.
  const plat::SdlMeaning meaning = plat::MeaningOf(c.event, c.next ? &*c.next : nullptr);
  EXPECT_EQ(meaning.reports, c.reports);
  EXPECT_EQ(meaning.takesNext, c.takesNext);
  EXPECT_EQ(meaning.redraws, c.redraws);
  EXPECT_EQ(meaning.changesDisplay, c.changesDisplay);
  // Case has no field for this, so a press of a platform key cannot be listed in these suites; the
  // PlatformKeys test covers those.
  EXPECT_EQ(meaning.platformKey, plat::PlatformKey::kNone);
  // Input that is not reported may still be partly filled in: KeyMeaning stores the text of a key
  // without a code before it clears `reports`.
  if (!c.reports) return;
  EXPECT_EQ(meaning.input.kind, c.kind);
  EXPECT_EQ(meaning.input.key, c.key);
  EXPECT_EQ(meaning.input.text, c.text);
  EXPECT_EQ(meaning.input.repeat, c.repeat);
}

// Also stands in for `kind` in cases that report nothing, where it is not compared.
constexpr InputKind kDown = InputKind::KeyDown;
constexpr InputKind kUp = InputKind::KeyUp;
const std::optional<SDL_Event> kNothing;

// A press types its own control character if it has one, and otherwise takes the text event queued
// next. Return gives '\r' and leaves the "x" behind it alone; the A key has none, so it takes "A"
// and types 'A'. The bytes C3 A9 are one UTF-8 character beyond ASCII: their event is taken, but
// the text is 0. A key with code 0 is not reported, yet it takes its text, which would otherwise
// be handled next as an event of its own.
INSTANTIATE_TEST_SUITE_P(
    Keys, Meaning,
    ::testing::Values(
        Case{"EscapeTypesItsControlCharacter", Key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE),
             kNothing, true, kDown, plat::vk::kEscape, 0x1B, false, false, false, false},
        Case{"ALetterTakesTheTextThatFollows", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), Text("A"),
             true, kDown, 'A', 'A', false, true, false, false},
        Case{"SpaceTakesItsText", Key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE), Text(" "), true,
             kDown, plat::vk::kSpace, ' ', false, true, false, false},
        Case{"ALetterWithNoTextAfterItTypesNothing", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A),
             Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), true, kDown, 'A', 0, false, false, false,
             false},
        Case{"ALetterWithNothingQueuedTypesNothing", Key(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q),
             kNothing, true, kDown, 'Q', 0, false, false, false, false},
        Case{"AControlKeyLeavesTheTextThatFollowsAlone",
             Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN), Text("x"), true, kDown,
             plat::vk::kReturn, '\r', false, false, false, false},
        Case{"TextBeyondAsciiTypesNoByte", Key(SDL_KEYDOWN, SDLK_e, SDL_SCANCODE_E),
             Text("\xc3\xa9"), true, kDown, 'E', 0, false, true, false, false},
        Case{"AnAutoRepeatSaysSo", Key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, true), kNothing,
             true, kDown, plat::vk::kSpace, 0, true, false, false, false},
        Case{"AKeyWithoutACodeIsNoInputButTakesItsText",
             Key(SDL_KEYDOWN, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), Text("x"), false, kDown, 0, 0,
             false, true, false, false},
        Case{"AReleaseTakesNoText", Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), Text("a"), true, kUp,
             'A', 0, false, false, false, false},
        Case{"AReleaseOfAKeyWithoutACodeIsNoInput",
             Key(SDL_KEYUP, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), kNothing, false, kUp, 0, 0, false,
             false, false, false},
        Case{"TextOnItsOwnIsNoInput", Text("a"), kNothing, false, kDown, 0, 0, false, false, false,
             false}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// Activation is reported each time SDL says it, even twice in a row: the layer drops what
// changes nothing.
INSTANTIATE_TEST_SUITE_P(
    WindowAndPointer, Meaning,
    ::testing::Values(Case{"FocusGainedActivates", Window(SDL_WINDOWEVENT_FOCUS_GAINED),
                           Window(SDL_WINDOWEVENT_FOCUS_GAINED), true, InputKind::Activated, 0, 0,
                           false, false, false, false},
                      Case{"FocusLostDeactivates", Window(SDL_WINDOWEVENT_FOCUS_LOST), kNothing,
                           true, InputKind::Deactivated, 0, 0, false, false, false, false},
                      Case{"MinimisedDeactivates", Window(SDL_WINDOWEVENT_MINIMIZED), kNothing,
                           true, InputKind::Deactivated, 0, 0, false, false, false, false},
                      Case{"HiddenDeactivates", Window(SDL_WINDOWEVENT_HIDDEN), kNothing, true,
                           InputKind::Deactivated, 0, 0, false, false, false, false},
                      Case{"ClosingIsARequest", Window(SDL_WINDOWEVENT_CLOSE), kNothing, true,
                           InputKind::CloseRequest, 0, 0, false, false, false, false},
                      Case{"QuitIsACloseRequest", Of(SDL_QUIT), kNothing, true,
                           InputKind::CloseRequest, 0, 0, false, false, false, false},
                      Case{"ThePointerEntering", Window(SDL_WINDOWEVENT_ENTER), kNothing, true,
                           InputKind::PointerOver, 0, 0, false, false, false, false},
                      Case{"ThePointerMoving", Of(SDL_MOUSEMOTION), kNothing, true,
                           InputKind::PointerOver, 0, 0, false, false, false, false},
                      Case{"ExposedRedraws", Window(SDL_WINDOWEVENT_EXPOSED), kNothing, false,
                           kDown, 0, 0, false, false, true, false},
                      Case{"ANewSizeRedraws", Window(SDL_WINDOWEVENT_SIZE_CHANGED), kNothing, false,
                           kDown, 0, 0, false, false, true, false},
                      Case{"AnotherDisplayHasItsOwnRefresh",
                           Window(SDL_WINDOWEVENT_DISPLAY_CHANGED), kNothing, false, kDown, 0, 0,
                           false, false, false, true},
                      Case{"ShownIsNothing", Window(SDL_WINDOWEVENT_SHOWN), kNothing, false, kDown,
                           0, 0, false, false, false, false},
                      Case{"AClickIsNothing", Of(SDL_MOUSEBUTTONDOWN), kNothing, false, kDown, 0, 0,
                           false, false, false, false}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// The platform's own keys are taken by their press, auto-repeats included, and never
// reported; Enter without Alt, and the other function keys, stay the program's.
TEST(PlatformKeys, AreTakenBeforeTheProgramHearsThem) {
  using plat::PlatformKey;
  // Either Alt makes Enter a platform key, and other modifiers do not get in the way: the keypad's
  // Enter counts with Num Lock on, and F11 with Shift held.
  const struct {
    const char* name;
    SDL_Event event;
    PlatformKey key;
    bool repeat;
  } cases[] = {
      {"Alt+Enter", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, false, KMOD_LALT),
       PlatformKey::kSwitchScreen, false},
      {"AltGr+Enter", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, false, KMOD_RALT),
       PlatformKey::kSwitchScreen, false},
      {"Alt+Enter of the keypad",
       Key(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, false, KMOD_LALT | KMOD_NUM),
       PlatformKey::kSwitchScreen, false},
      {"Alt+Enter held", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, true, KMOD_LALT),
       PlatformKey::kSwitchScreen, true},
      {"F11", Key(SDL_KEYDOWN, SDLK_F11, SDL_SCANCODE_F11), PlatformKey::kSwitchScreen, false},
      {"F11 with Shift", Key(SDL_KEYDOWN, SDLK_F11, SDL_SCANCODE_F11, false, KMOD_LSHIFT),
       PlatformKey::kSwitchScreen, false},
      {"F12", Key(SDL_KEYDOWN, SDLK_F12, SDL_SCANCODE_F12), PlatformKey::kSavePicture, false},
      {"F12 held", Key(SDL_KEYDOWN, SDLK_F12, SDL_SCANCODE_F12, true), PlatformKey::kSavePicture,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No next event is needed, as a platform key returns before any text is looked for.
    const plat::SdlMeaning meaning = plat::MeaningOf(c.event, nullptr);
    EXPECT_EQ(meaning.platformKey, c.key);
    // The repeat flag is filled in even though the input is not reported, so a held key can be
    // told from a new press.
    EXPECT_EQ(meaning.input.repeat, c.repeat);
    EXPECT_FALSE(meaning.reports);
  }
  // Near misses, each one step from a platform key: Enter without Alt, Ctrl in place of Alt, Alt
  // with another key, and the function key next to F11. The release of Alt+Enter is reported too,
  // because MeaningOf looks for platform keys in presses only.
  const struct {
    const char* name;
    SDL_Event event;
  } programs[] = {
      {"Enter", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN)},
      {"Ctrl+Enter", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, false, KMOD_LCTRL)},
      {"Alt+Space", Key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, false, KMOD_LALT)},
      {"F10", Key(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10)},
      {"the release of Enter", Key(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, false, KMOD_LALT)},
  };
  for (const auto& c : programs) {
    SCOPED_TRACE(c.name);
    const plat::SdlMeaning meaning = plat::MeaningOf(c.event, nullptr);
    EXPECT_EQ(meaning.platformKey, PlatformKey::kNone);
    EXPECT_TRUE(meaning.reports);
  }
}

}  // namespace
