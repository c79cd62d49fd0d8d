// The message queue: order, peeking, the quit message, waiting, sent messages and the
// translation of keys into characters.
#include <gtest/gtest.h>

#include "tests/platform/fixture.h"

using fixture::CountSeen;
using fixture::seen;

namespace {

// Drives the layer's message queue from several sides (posts, sends, back-end input through
// plat::QueueInput, and input or messages scripted for the moment the program waits) and reads the
// result back with GetMessageA and PeekMessageA. The shared record seen shows which messages
// reached the window procedure, so a test can tell a queued message from a sent one. Tests of the
// MessagesTest fixture start with one shown window and an empty record; the death tests make their
// own window. Retrieving from an empty queue with nothing scripted ends the process, so the loops
// take exactly as many messages as were accepted.
plat::InputEvent Key(plat::InputKind kind, std::uint32_t key, bool repeat = false, char text = 0) {
  plat::InputEvent event{kind};
  event.key = key;
  event.repeat = repeat;
  event.text = text;
  return event;
}

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = fixture::MakeWindow();
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs against a
    // null window.
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    // Creating and showing the window have already run its procedure; clearing the record here
    // lets the tests count from zero.
    seen.clear();
  }
  HWND window = nullptr;
  MSG message = {};
};

TEST_F(MessagesTest, PostedMessagesComeOutInOrderAndPeekingLeavesThemQueued) {
  // The index travels in both the message number and wParam, so a swapped, lost or repeated entry
  // shows up below.
  for (UINT i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageA(window, WM_USER + i, i, 0));

  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, WM_USER + 0u);
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, WM_USER + 0u) << "PM_NOREMOVE must leave the message queued";

  for (UINT i = 0; i < 3; ++i) {
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.message, WM_USER + i);
    EXPECT_EQ(message.wParam, i);
  }
  // All three have been taken, so even an unfiltered peek finds nothing.
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(seen.empty()) << "retrieving must not run the window procedure";
}

TEST_F(MessagesTest, QuitComesAfterEveryPostedMessageAndGetMessageAnswersZero) {
  PostMessageA(window, WM_USER, 0, 0);
  // The quit is requested between two posts, yet it must be held back until both are out: WM_USER,
  // then WM_USER + 1, then WM_QUIT carrying 7 in wParam.
  PostQuitMessage(7);
  PostMessageA(window, WM_USER + 1, 0, 0);

  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_EQ(DispatchMessageA(&message), 0) << "the quit message belongs to no window";
  // The quit is delivered once; after it has been retrieved the queue is empty rather than
  // answering quit for ever.
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessagesTest, FiltersChooseByWindowAndRange) {
  PostMessageA(nullptr, WM_USER, 0, 0);  // a message of the thread, no window
  PostMessageA(window, WM_KEYDOWN, VK_LEFT, 0);
  PostMessageA(window, WM_USER + 5, 0, 0);

  struct Case {
    HWND window;
    UINT min, max;
    UINT expected;  // first message admitted; 0: none
  };
  // A null window admits everything, a real one only its own messages, and -1 only messages of the
  // thread. With min and max both 0 the range is not checked. So the window filter passes over the
  // thread's WM_USER and finds WM_KEYDOWN, while WM_USER + 1 to WM_USER + 9 passes over the first
  // two and finds WM_USER + 5.
  const Case cases[] = {
      {nullptr, 0, 0, WM_USER},
      {window, 0, 0, WM_KEYDOWN},
      {reinterpret_cast<HWND>(-1), 0, 0, WM_USER},
      {nullptr, WM_USER + 1, WM_USER + 9, WM_USER + 5},
      {nullptr, WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN},
      {nullptr, WM_CHAR, WM_CHAR, 0},
  };
  for (const Case& c : cases) {
    MSG found = {};
    // Peeking without removal keeps the same three messages queued for each case, so the cases do
    // not depend on their order.
    const BOOL any = PeekMessageA(&found, c.window, c.min, c.max, PM_NOREMOVE);
    EXPECT_EQ(any != 0, c.expected != 0) << "range " << c.min << ".." << c.max;
    if (any) {
      EXPECT_EQ(found.message, c.expected) << "range " << c.min << ".." << c.max;
    }
  }

  // The filter reaches past two earlier messages to take the third; those two must then come out
  // in the order they were posted.
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_USER + 5, WM_USER + 5, PM_REMOVE));
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER)) << "removing from the middle keeps order";
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_KEYDOWN));
}

TEST_F(MessagesTest, AFullQueueRefusesMorePosts) {
  // Counts the accepted posts. The limit of 100000 only keeps the loop from running for ever if
  // the queue never refuses.
  int posted = 0;
  while (PostMessageA(window, WM_USER, 0, 0) && posted < 100000) ++posted;
  EXPECT_GT(posted, 10);
  EXPECT_LT(posted, 100000) << "the queue has a fixed capacity";
  for (int i = 0; i < posted; ++i) ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
  EXPECT_TRUE(PostMessageA(window, WM_USER + 1, 0, 0)) << "emptied, it takes posts again";
  // The address of a local object is a handle that is neither null nor a window, so the refusal
  // comes from the handle and not from a lack of room, which the previous post has just proved.
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(&message), WM_USER, 0, 0))
      << "posting to something that is no window fails";
}

// A key that finds the queue full is dropped whole, with its repeats and its release, so
// that the program never hears half a key press; nothing queued is lost, overwritten or
// moved, and keys come again once there is room.
TEST_F(MessagesTest, AKeyAtAFullQueueIsDroppedWithItsRepeatsAndRelease) {
  // Each filler carries its number in wParam, so that an entry overwritten or moved by the refused
  // keys is noticed when the queue is read back.
  int posted = 0;
  while (posted < 100000 && PostMessageA(window, WM_USER, static_cast<WPARAM>(posted), 0)) {
    ++posted;
  }
  ASSERT_LT(posted, 100000) << "the queue has a fixed capacity";
  struct Step {
    const char* what;
    int take;  // messages taken from the queue first, making room
    plat::InputEvent input;
  };
  // With N fillers, 0 to N-1, Escape is refused. Taking filler 0 frees one entry, but Escape's
  // repeat and release are still refused because their press was. Space fills that entry, so its
  // release finds no room. Taking filler 1 frees another, which the new Escape press uses. Left
  // are fillers 2 to N-1, then Space, then Escape.
  const Step steps[] = {
      {"Escape pressed at a full queue", 0, Key(plat::InputKind::KeyDown, VK_ESCAPE)},
      {"its repeat, with room again", 1, Key(plat::InputKind::KeyDown, VK_ESCAPE, true)},
      {"its release", 0, Key(plat::InputKind::KeyUp, VK_ESCAPE)},
      {"Space pressed into the last free entry", 0, Key(plat::InputKind::KeyDown, VK_SPACE)},
      {"Space released at a full queue", 0, Key(plat::InputKind::KeyUp, VK_SPACE)},
      {"Escape pressed anew, with room", 1, Key(plat::InputKind::KeyDown, VK_ESCAPE)},
  };
  for (const Step& step : steps) {
    // Room is made before the input of the same step arrives; the other way round, the key would
    // still meet a full queue.
    for (int i = 0; i < step.take; ++i) ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
    plat::QueueInput(step.input);
  }
  // The posts that were not taken, in order, then the two presses that found room.
  for (int i = 2; i < posted; ++i) {
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
    ASSERT_EQ(message.message, static_cast<UINT>(WM_USER));
    ASSERT_EQ(message.wParam, static_cast<WPARAM>(i));
  }
  const struct {
    UINT message;
    WPARAM key;
  } heard[] = {{WM_KEYDOWN, VK_SPACE}, {WM_KEYDOWN, VK_ESCAPE}};
  for (const auto& h : heard) {
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, h.message);
    EXPECT_EQ(message.wParam, h.key);
    // Bit 30 says the key was already down. The refused Escape press must leave no such trace, or
    // the later press would look like a repeat.
    EXPECT_EQ(message.lParam & (LPARAM{1} << 30), 0) << "a fresh press, not a repeat";
  }
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

// The character of a key retrieved while the queue is full again is lost, not squeezed in.
TEST_F(MessagesTest, TranslatingAtAFullQueueDropsTheCharacter) {
  // The key has to be queued and taken out before the queue is filled, because TranslateMessage
  // works from the retrieved message.
  plat::QueueInput(Key(plat::InputKind::KeyDown, 'A', false, 'a'));
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
  int posted = 0;
  while (posted < 100000 && PostMessageA(window, WM_USER, 0, 0)) ++posted;
  // The answer says that a key message was given, not that its character found room, so it is true
  // even here.
  EXPECT_TRUE(TranslateMessage(&message));
  // Exactly the fillers come out and then nothing, which shows that no WM_CHAR was put in front,
  // among or behind them.
  for (int i = 0; i < posted; ++i) {
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
    ASSERT_EQ(message.message, static_cast<UINT>(WM_USER));
  }
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessagesTest, SentMessagesRunTheProcedureAtOnceAndDispatchReturnsItsAnswer) {
  // A value returned here becomes the procedure's result; nullopt leaves the message to the
  // default handling.
  fixture::answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) return 42;
    return std::nullopt;
  };
  EXPECT_EQ(SendMessageA(window, WM_USER, 1, 2), 42);
  // The record has already grown when SendMessageA returns: the message went straight to the
  // procedure, with no retrieval or dispatch.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].wParam, 1u);
  EXPECT_EQ(seen[0].lParam, 2);

  PostMessageA(window, WM_USER, 0, 0);
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(DispatchMessageA(&message), 42);
  // One came from the send and one from the dispatch; posting and retrieving add nothing to the
  // record.
  EXPECT_EQ(CountSeen(WM_USER), 2);
  // The answer is shared by the tests and outlives this one, so it is put back.
  fixture::answer = nullptr;
}

TEST_F(MessagesTest, GetMessageWaitsForTheScriptedInput) {
  // The message is held back until the program waits. The queue is empty, so GetMessageA has to
  // wait and then answers with it.
  headless::PostOnWait(WM_USER + 3, 9, 0);
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 3));
  EXPECT_EQ(message.wParam, 9u);
  EXPECT_EQ(message.hwnd, window) << "scripted messages go to the main window";
}

TEST_F(MessagesTest, WaitMessageReturnsOnceAnActivationHasBeenSent) {
  // The window is active since SetUp, and an activation that changes nothing sends no message. It
  // is therefore deactivated first, and the record of that is cleared.
  plat::QueueInput(plat::InputEvent{plat::InputKind::Deactivated});
  seen.clear();
  headless::InputOnWait(plat::InputEvent{plat::InputKind::Activated});
  EXPECT_TRUE(WaitMessage());
  ASSERT_EQ(CountSeen(WM_ACTIVATEAPP), 1);
  EXPECT_EQ(seen[static_cast<std::size_t>(fixture::FirstSeen(WM_ACTIVATEAPP))].wParam, 1u);
  // The activation was sent, not queued, so WaitMessage has to return although there is nothing to
  // retrieve.
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessagesTest, WaitMessageReturnsAtOnceWhileSomethingIsQueued) {
  PostMessageA(window, WM_USER, 0, 0);
  EXPECT_TRUE(WaitMessage());  // nothing scripted: a wait that blocked would abort the test
}

TEST(MessagesDeathTest, WaitingWithNothingLeftEndsTheRunLoudly) {
  ASSERT_NE(fixture::MakeWindow(), nullptr);
  MSG message;
  // The statement runs in a child process, so this process survives for the second check; the text
  // must match what the child printed on the error stream.
  EXPECT_DEATH(GetMessageA(&message, nullptr, 0, 0), "nothing left");
  EXPECT_DEATH(WaitMessage(), "nothing left");
}

TEST(MessagesDeathTest, AStarvedHandlerThatQueuesNothingStillEndsTheRun) {
  ASSERT_NE(fixture::MakeWindow(), nullptr);
  // A handler that runs but brings no message must end the run with its own complaint, not leave
  // GetMessageA calling it again without end.
  headless::SetStarvedHandler([] {});
  MSG message;
  EXPECT_DEATH(GetMessageA(&message, nullptr, 0, 0), "returned with nothing queued");
}

TEST_F(MessagesTest, AStarvedHandlerCanEndTheRunWithAQuit) {
  // The handler runs when the wait has nothing left. The quit it posts satisfies that same wait,
  // so GetMessageA answers 0 with 3 in wParam.
  headless::SetStarvedHandler([] { PostQuitMessage(3); });
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.wParam, 3u);
}

TEST_F(MessagesTest, KeysBecomeKeyMessagesForTheFocusWindow) {
  plat::QueueInput(Key(plat::InputKind::KeyDown, VK_SPACE));
  plat::QueueInput(Key(plat::InputKind::KeyDown, VK_SPACE, true));
  plat::QueueInput(Key(plat::InputKind::KeyUp, VK_SPACE));

  // The low word of lParam is the repeat count, 1 throughout. Bit 30 tells that the key was down
  // before and bit 31 that it is being released, so the three values are 1, 0x40000001 and
  // 0xC0000001.
  const struct {
    UINT message;
    LPARAM lParam;
  } expected[] = {
      {WM_KEYDOWN, 1},
      {WM_KEYDOWN, 1 | (LPARAM{1} << 30)},
      {WM_KEYUP, 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31)},
  };
  for (const auto& e : expected) {
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.message, e.message);
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(VK_SPACE));
    EXPECT_EQ(message.lParam, e.lParam);
  }
  // Codes that are no virtual key are no key at all.
  for (std::uint32_t code : {0u, 0x100u, 0xFFFFFFFFu}) {
    // Virtual keys lie between 1 and 0xFF, so 0 and 0x100 are the nearest codes outside, and the
    // largest value would pass for 0xFF if it were cut to a byte.
    plat::QueueInput(Key(plat::InputKind::KeyDown, code));
    plat::QueueInput(Key(plat::InputKind::KeyUp, code));
  }
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessagesTest, TranslateMessageQueuesTheTypedCharacterNext) {
  struct Case {
    std::uint32_t key;
    char text;     // what the back end says the key typed; 0: it did not say
    int expected;  // WM_CHAR wParam; -1: no character
  };
  // What the back end reports wins: 'A' with the text 'A' gives 'A'. Without a report the layer
  // derives the character itself, lower case for letters, so the same key gives 'a'. Return and
  // Escape have characters too; arrows and function keys have none.
  const Case cases[] = {
      {'A', 0, 'a'},        {'A', 'A', 'A'},      {'7', 0, '7'},    {VK_SPACE, 0, ' '},
      {VK_RETURN, 0, '\r'}, {VK_ESCAPE, 0, 0x1B}, {VK_LEFT, 0, -1}, {VK_F1, 0, -1},
  };
  for (const Case& c : cases) {
    plat::QueueInput(Key(plat::InputKind::KeyDown, c.key, false, c.text));
    PostMessageA(window, WM_USER, 0, 0);  // queued after the key, must stay after its char
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
    ASSERT_EQ(message.message, static_cast<UINT>(WM_KEYDOWN));
    // True for the arrow and F1 as well, although they produce no character.
    EXPECT_TRUE(TranslateMessage(&message));
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
    // With no character the next message is already the posted WM_USER; it has been taken, so the
    // queue is empty for the next case.
    if (c.expected < 0) {
      EXPECT_EQ(message.message, static_cast<UINT>(WM_USER)) << "key " << c.key;
      continue;
    }
    EXPECT_EQ(message.message, static_cast<UINT>(WM_CHAR)) << "key " << c.key;
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(c.expected)) << "key " << c.key;
    // The character was put ahead of the post that was already waiting; taking that post now
    // leaves the queue empty for the next case.
    ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
  }
  MSG other = {};
  other.message = WM_USER;
  EXPECT_FALSE(TranslateMessage(&other));
}

}  // namespace
