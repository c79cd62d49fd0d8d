// The main window and its procedure, driven message by message.
// The program keeps its modules' state (window, readout, frame counter) for the life of the
// process and cannot reset it: run without a filter, each test runs in a child process.
#include "app/window.h"

#include <gtest/gtest.h>

#include "platform/headless/controls.h"
#include "platform/platform.h"

namespace {

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(WIN_Init(GetModuleHandleA(nullptr), SW_SHOWDEFAULT), 1);
    window_ = g_mainWindow;
    ASSERT_NE(window_, nullptr);
  }
  HWND window_ = nullptr;
};

TEST_F(MainWindow, IsShownActiveAndRefusesTheScreenSaver) {
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_TRUE(headless::WindowOpen());
  EXPECT_NE(g_active, 0u);  // ShowWindow activated it
  EXPECT_EQ(GetFocus(), window_);
  EXPECT_TRUE(plat::ScreenSaverRefused());
  EXPECT_TRUE(headless::ScreenSaverInhibited());
}

// Escape only queues the close request: the window lives on until the main loop
// dispatches WM_CLOSE, whose default handling destroys it and posts the quit message.
TEST_F(MainWindow, EscapeQueuesCloseAndTheDispatchEndsTheLoop) {
  WIN_WndProc(window_, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(IsWindow(window_));

  MSG message{};
  ASSERT_NE(GetMessageA(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(message.hwnd, window_);
  DispatchMessageA(&message);
  EXPECT_FALSE(IsWindow(window_));

  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 0u);
}

struct ProcCase {
  const char* name;
  UINT message;
  WPARAM wParam;
  LRESULT result;  // what the procedure must answer
};

void PrintTo(const ProcCase& c, std::ostream* os) { *os << c.name; }

class Procedure : public MainWindow, public ::testing::WithParamInterface<ProcCase> {};

TEST_P(Procedure, AnswersAsItShould) {
  const ProcCase& c = GetParam();
  EXPECT_EQ(WIN_WndProc(window_, c.message, c.wParam, 0), c.result);
  EXPECT_TRUE(IsWindow(window_));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Procedure,
    ::testing::Values(ProcCase{"SetCursor", WM_SETCURSOR, 0, 1},
                      ProcCase{"ScreenSave", WM_SYSCOMMAND, SC_SCREENSAVE, 0},
                      ProcCase{"MonitorPower", WM_SYSCOMMAND, SC_MONITORPOWER, 0}),
    [](const ::testing::TestParamInfo<ProcCase>& p) { return std::string(p.param.name); });

TEST_F(MainWindow, SetCursorHidesThePointer) {
  WIN_WndProc(window_, WM_SETCURSOR, reinterpret_cast<WPARAM>(window_), HTCLIENT);
  EXPECT_FALSE(headless::PointerVisible());
}

// The whole wParam counts: a value with low bits that are zero is still active, and the
// flag keeps what came.
TEST_F(MainWindow, ActivationKeepsTheValueAsItCame) {
  const WPARAM values[] = {0, 7, static_cast<WPARAM>(0x100), 1};
  for (WPARAM value : values) {
    WIN_WndProc(window_, WM_ACTIVATEAPP, value, 0);
    EXPECT_EQ(g_active, value);
  }
}

// A system command other than the two refused ones takes the default path: the close
// command closes the window.
TEST_F(MainWindow, CloseCommandTakesTheDefaultPath) {
  WIN_WndProc(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window_));
}

TEST(MainWindowFailure, ClassOrWindowRefusedReturnsZeroWithoutABox) {
  for (plat::FaultPoint point : {plat::FaultPoint::RegisterClass, plat::FaultPoint::CreateWindow}) {
    headless::Reset();
    g_mainWindow = nullptr;
    headless::FailOnce(point);
    EXPECT_EQ(WIN_Init(GetModuleHandleA(nullptr), SW_SHOWDEFAULT), 0);
    EXPECT_EQ(g_mainWindow, nullptr);
    EXPECT_TRUE(headless::MessageBoxes().empty());
  }
}

}  // namespace
