// Classes and windows: creation, activation when shown, the default handling (the close
// chain, system commands, the cursor), the screen saver, message boxes, screen metrics.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/fixture.h"

using fixture::CountSeen;
using fixture::FirstSeen;
using fixture::seen;

namespace {

// Takes windows through registration, creation, showing, activation and closing by calling the
// Win32 functions and feeding back-end input, then checks what the window procedure heard and what
// the headless back end was told. SetUp makes no window; it only clears the two pieces of shared
// state, the record seen and the hook fixture::answer, so each test builds what it needs. A test
// sets the hook to answer chosen messages itself and returns nullopt to leave the others to the
// default handling. Several clear the record again after showing the window, so that only later
// messages count.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    fixture::answer = nullptr;
  }
  MSG message = {};
};

TEST_F(WindowTest, RegistrationRefusesDuplicatesAndBadRecords) {
  // The first name stays registered, so the same name in capitals is a duplicate.
  EXPECT_NE(fixture::RegisterRecordingClass("one"), 0);
  EXPECT_EQ(fixture::RegisterRecordingClass("ONE"), 0) << "class names ignore case";
  EXPECT_EQ(RegisterClassA(nullptr), 0);
  // The record has a name but no window procedure, so it is the missing procedure that gets it
  // refused.
  WNDCLASSA noProcedure = {};
  noProcedure.lpszClassName = "two";
  EXPECT_EQ(RegisterClassA(&noProcedure), 0);
  EXPECT_EQ(
      CreateWindowExA(0, "unknown", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
      nullptr);
}

// The window the back end shows needs a size to show: without one the layer fails the
// creation itself, and the back end is never asked.
TEST_F(WindowTest, AWindowWithoutASizeIsNotHandedToTheBackEnd) {
  // The class is registered first, so that the failures below come from the size and not from an
  // unknown class name.
  fixture::RegisterRecordingClass();
  // Each case spoils one dimension and leaves the other valid, with zero and with a negative
  // number, so both must be checked separately.
  const struct { int width, height; } sizes[] = {{0, 240}, {320, 0}, {-1, 240}, {320, -5}};
  for (const auto& size : sizes) {
    EXPECT_EQ(CreateWindowExA(0, "fixture", "", WS_POPUP, 0, 0, size.width, size.height, nullptr,
                              nullptr, nullptr, nullptr),
              nullptr)
        << size.width << " x " << size.height;
  }
  EXPECT_FALSE(headless::WindowOpen());
  EXPECT_TRUE(seen.empty()) << "no window was made";
  EXPECT_NE(fixture::MakeWindow(), nullptr) << "a window with a size is made";
}

TEST_F(WindowTest, FaultsMakeRegistrationAndCreationFail) {
  // The registration uses up this fault before the next one is armed, so each failure has a single
  // cause.
  headless::FailOnce(plat::FaultPoint::RegisterClass);
  EXPECT_EQ(fixture::RegisterRecordingClass(), 0);
  headless::FailOnce(plat::FaultPoint::CreateWindow);
  EXPECT_EQ(fixture::MakeWindow(), nullptr);
  EXPECT_NE(fixture::MakeWindow(), nullptr) << "each fault fails one call";
}

TEST_F(WindowTest, CreationSendsNcCreateThenCreateAndHidesTheWindowUntilShown) {
  // The creation record lives only while WM_CREATE is handled, so it is read there.
  int createdWidth = -1;
  fixture::answer = [&createdWidth](HWND, UINT m, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    // For WM_CREATE, lParam points to the creation record; for other messages it means something
    // else and must not be read this way.
    if (m == WM_CREATE) createdWidth = reinterpret_cast<const CREATESTRUCTA*>(lParam)->cx;
    return std::nullopt;
  };
  const HWND window = fixture::MakeWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_CREATE));
  // The fixture's window is as wide as the default desktop, and the procedure learns that width
  // during creation, before it has the handle from MakeWindow.
  EXPECT_EQ(createdWidth, headless::kDefaultDesktopWidth);
  EXPECT_EQ(CountSeen(WM_ACTIVATEAPP), 0) << "not active before it is shown";
  EXPECT_TRUE(headless::WindowOpen());
  EXPECT_EQ(plat::MainWindow(), window);
}

TEST_F(WindowTest, ACreateAnswerOfMinusOneFailsTheCreation) {
  fixture::answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Answering -1 to WM_CREATE refuses the window. The layer then destroys what it had made, so
    // the procedure hears WM_DESTROY once, and the caller gets null.
    if (m == WM_CREATE) return -1;
    return std::nullopt;
  };
  EXPECT_EQ(fixture::MakeWindow(), nullptr);
  EXPECT_EQ(CountSeen(WM_DESTROY), 1);
}

TEST_F(WindowTest, ShowingActivatesBeforeItReturnsUnlessTheCommandSaysNot) {
  struct Case {
    int command;
    bool activates;
  };
  const Case cases[] = {
      {SW_SHOWDEFAULT, true},   {SW_SHOWNORMAL, true},       {SW_SHOW, true},
      {SW_SHOWMAXIMIZED, true}, {SW_RESTORE, true},          {SW_SHOWNOACTIVATE, false},
      {SW_SHOWNA, false},       {SW_SHOWMINNOACTIVE, false}, {SW_HIDE, false},
  };
  for (const Case& c : cases) {
    // Each case needs a window that was never shown or activated, so the layer and the record
    // start afresh.
    plat::ResetLayer();
    seen.clear();
    const HWND window = fixture::MakeWindow();
    ASSERT_NE(window, nullptr);
    ShowWindow(window, c.command);
    // No message is retrieved between showing and this check, so the activation must have been
    // sent inside ShowWindow. FirstSeen gives a negative index when there was none.
    const int activation = FirstSeen(WM_ACTIVATEAPP);
    EXPECT_EQ(activation >= 0, c.activates) << "show command " << c.command;
    if (activation >= 0) {
      EXPECT_EQ(seen[static_cast<std::size_t>(activation)].wParam, 1u);
      EXPECT_EQ(GetActiveWindow(), window);
      EXPECT_EQ(GetFocus(), window);
    }
  }
}

TEST_F(WindowTest, ActivationInputSendsActivateAppOnlyOnChange) {
  const HWND window = fixture::MakeWindow();
  ShowWindow(window, SW_SHOWDEFAULT);
  seen.clear();
  // The window is already active, so the first report changes nothing. The first Deactivated sends
  // 0, its repetition nothing, and the last Activated sends 1, which leaves {0, 1}.
  const plat::InputKind sequence[] = {plat::InputKind::Activated, plat::InputKind::Deactivated,
                                      plat::InputKind::Deactivated, plat::InputKind::Activated};
  for (plat::InputKind kind : sequence) plat::QueueInput(plat::InputEvent{kind});
  std::vector<WPARAM> values;
  for (const fixture::Seen& s : seen) {
    if (s.message == WM_ACTIVATEAPP) values.push_back(s.wParam);
  }
  EXPECT_EQ(values, (std::vector<WPARAM>{0, 1}));
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) << "activation is sent";
}

// The program minimised itself, so it is inactive while the back end never said so: the
// back end's next report of the focus activates it again.
TEST_F(WindowTest, AnActivationReportedAfterTheProgramMinimisedItselfIsHeard) {
  const HWND window = fixture::MakeWindow();
  ShowWindow(window, SW_SHOWDEFAULT);
  ShowWindow(window, SW_MINIMIZE);
  // Minimising takes the activation away without any input from the back end.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  seen.clear();
  // The layer must compare this report with its own state. Compared with the back end's last word,
  // it would look like no change and be swallowed.
  plat::QueueInput(plat::InputEvent{plat::InputKind::Activated});
  ASSERT_EQ(CountSeen(WM_ACTIVATEAPP), 1);
  EXPECT_EQ(seen[static_cast<std::size_t>(FirstSeen(WM_ACTIVATEAPP))].wParam, 1u);
  EXPECT_EQ(GetActiveWindow(), window);
}

TEST_F(WindowTest, CloseDestroysTheWindowWithDestroyInsideTheDefaultHandling) {
  const HWND window = fixture::MakeWindow();
  ShowWindow(window, SW_SHOWDEFAULT);
  fixture::answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // The quit is only requested here. Returning nullopt afterwards still lets the default
    // handling see WM_DESTROY.
    if (m == WM_DESTROY) PostQuitMessage(0);
    return std::nullopt;
  };
  seen.clear();
  // The default handling destroys the window within this call, so the handle is already invalid on
  // the next line.
  EXPECT_EQ(DefWindowProcA(window, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(window));
  const int destroy = FirstSeen(WM_DESTROY);
  ASSERT_GE(destroy, 0);
  // This also fails if WM_NCDESTROY never came, since its index would then be negative and destroy
  // is at least 0.
  EXPECT_LT(destroy, FirstSeen(WM_NCDESTROY));
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.wParam, 0u);
  EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0) << "a destroyed window hears nothing";
  // Sending to the dead handle quietly answers 0, whereas posting to it reports failure.
  EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
}

TEST_F(WindowTest, CloseRequestTravelsTheWholeChainToTheQuitMessage) {
  const HWND window = fixture::MakeWindow();
  ShowWindow(window, SW_SHOWDEFAULT);
  fixture::answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_DESTROY) PostQuitMessage(0);
    return std::nullopt;
  };
  // The request is delivered when the loop first waits, as it would be with a user closing the
  // window while the program is idle.
  headless::InputOnWait(plat::InputEvent{plat::InputKind::CloseRequest});
  std::vector<UINT> dispatched;
  // The request arrives as WM_SYSCOMMAND. Dispatching it makes the default handling send WM_CLOSE,
  // whose own default handling destroys the window; WM_DESTROY then posts the quit that ends this
  // loop.
  while (GetMessageA(&message, nullptr, 0, 0) != 0) {
    dispatched.push_back(message.message);
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // Only the first link of the chain is queued. The later ones are sent from inside its dispatch,
  // so they appear in the record and not here.
  EXPECT_EQ(dispatched, std::vector<UINT>{WM_SYSCOMMAND});
  const int close = FirstSeen(WM_CLOSE);
  ASSERT_GE(close, 0) << "SC_CLOSE's default handling sends WM_CLOSE";
  EXPECT_LT(close, FirstSeen(WM_DESTROY));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowTest, TheScreenSaverStaysOffWhileTheWindowRefusesIt) {
  struct Case {
    bool refuseScreenSave;
    bool refusePowerDown;
    bool inhibited;
  };
  // One refusal is enough to keep the saver off; it is let through only when the program refuses
  // neither question.
  const Case cases[] = {
      {true, true, true}, {true, false, true}, {false, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    // The back end is reset along with the layer, or an inhibition left by one case could pass for
    // the result of the next.
    plat::ResetLayer();
    headless::Reset();
    seen.clear();
    fixture::answer = [c](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
      // Answering 0 without the default handling is the refusal; nullopt passes the question on
      // and counts as consent.
      if (m == WM_SYSCOMMAND && w == SC_SCREENSAVE && c.refuseScreenSave) return 0;
      if (m == WM_SYSCOMMAND && w == SC_MONITORPOWER && c.refusePowerDown) return 0;
      return std::nullopt;
    };
    const HWND window = fixture::MakeWindow();
    ShowWindow(window, SW_SHOWDEFAULT);
    EXPECT_EQ(headless::ScreenSaverInhibited(), c.inhibited)
        << c.refuseScreenSave << c.refusePowerDown;
    // The second question is asked even when the first was refused, so the count is 2 in each
    // case.
    EXPECT_EQ(CountSeen(WM_SYSCOMMAND), 2) << "the layer asks both questions";
    plat::QueueInput(plat::InputEvent{plat::InputKind::Deactivated});
    EXPECT_FALSE(headless::ScreenSaverInhibited()) << "an inactive program keeps nothing off";
  }
  fixture::answer = nullptr;
}

TEST_F(WindowTest, PointerOverSendsSetCursorAndANullCursorHidesThePointer) {
  const HWND window = fixture::MakeWindow();
  ShowWindow(window, SW_SHOWDEFAULT);
  seen.clear();
  plat::QueueInput(plat::InputEvent{plat::InputKind::PointerOver});
  ASSERT_EQ(CountSeen(WM_SETCURSOR), 1);
  const fixture::Seen& s = seen[static_cast<std::size_t>(FirstSeen(WM_SETCURSOR))];
  // The low word of lParam says where the pointer is; here it is over the client area.
  EXPECT_EQ(LOWORD(s.lParam), HTCLIENT);
  EXPECT_TRUE(headless::PointerVisible()) << "the default handling shows the class cursor";

  fixture::answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_SETCURSOR) return std::nullopt;
    // Returning 1 after hiding the cursor marks the message as handled. With nullopt the default
    // handling would follow and show the class cursor again.
    SetCursor(nullptr);
    return 1;
  };
  plat::QueueInput(plat::InputEvent{plat::InputKind::PointerOver});
  EXPECT_FALSE(headless::PointerVisible());
  // The previous cursor was the null set by the hook. Setting a real one makes the pointer visible
  // at once, with no further input.
  EXPECT_EQ(SetCursor(LoadCursorA(nullptr, IDC_ARROW)), nullptr) << "answers the previous cursor";
  EXPECT_TRUE(headless::PointerVisible());
}

TEST_F(WindowTest, StandardResourcesExistOnlyWithoutAnInstance) {
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  // A null instance asks for the system's standard resources, the module handle for the program's
  // own, so the lookup with the handle fails.
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(32512)), nullptr)
      << "the program carries no icon of its own";
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
}

TEST_F(WindowTest, MessageBoxesKeepWhatTheyAreGivenAndAnswerOk) {
  const HWND window = fixture::MakeWindow();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(window, "Video mode not found\n", "Error", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "DDRAW_Init", "ERROR", MB_OK | MB_ICONWARNING), IDOK);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  // Each box is printed as caption, colon and text on one line. The first text brings its own line
  // break and gets no second; the other has none and is given one.
  EXPECT_EQ(printed, "Error: Video mode not found\nERROR: DDRAW_Init\n");

  const auto& boxes = headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].owner, window);
  // The kept text is exactly what the caller passed, line break included, whatever was done for
  // printing.
  EXPECT_EQ(boxes[0].text, "Video mode not found\n");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].style, MB_OK);
  EXPECT_EQ(boxes[1].owner, nullptr);
  // MB_OK is 0, so only the warning icon's bits remain in the style.
  EXPECT_EQ(boxes[1].style, 0x30u);
}

TEST_F(WindowTest, ScreenMetricsFollowTheDesktopThenTheDisplayMode) {
  // No display mode is set yet, so the metrics have to follow the desktop.
  headless::SetDesktopSize(1366, 768);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1366);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  const HWND window = fixture::MakeWindow();
  fixture::Chain chain;
  // Building the chain switches to a full-screen mode of 320 x 240, and from then on the metrics
  // report the mode and not the desktop's 1366 x 768.
  fixture::MakeChain(window, chain);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 240);
  EXPECT_TRUE(headless::Fullscreen());
}

TEST_F(WindowTest, TheClockIsTheHeadlessOne) {
  headless::SetClock(0xFFFFFFF0u);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  // 0xFFFFFFF0 + 0x20 is 0x100000010; the tick count keeps the low 32 bits, 0x10. Differences
  // taken in unsigned 32-bit arithmetic still come out as 0x20.
  headless::AdvanceClock(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u) << "the clock wraps at 2^32";
}

}  // namespace
