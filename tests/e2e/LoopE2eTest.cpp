// The message loop runs GTK: timers and posts from other threads wake it, the display's input
// and painting go before a timer that is always due, and a message box keeps timers running
// while it waits for its answer.
#include "platform/Gdi.h"
#include "platform/MessageBox.h"
#include "tests/e2e/InputRepeater.h"
#include "tests/e2e/RecordingWindow.h"
#include "tests/e2e/Watchdog.h"
#include "tests/support/DisplayFixture.h"
#include "tests/support/Waiting.h"
#include "tests/support/XServer.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace e2e;

namespace
{
class LoopE2eTest : public DisplayFixture
{
protected:
    LoopE2eTest() : DisplayFixture({}) {}
};

// Shared by the timer callbacks and reset by each test before use; atomic because InputRepeater's
// ready check reads it from another thread.
std::atomic<int> g_ticks{0};

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
}

// A handler that takes longer than its timer's period.
void CALLBACK SlowTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
    // 45 ms is longer than the 30 ms period the test gives this timer, so it is due again every
    // time the loop looks.
    std::this_thread::sleep_for(std::chrono::milliseconds(45));
}

gboolean CountGlibTick(gpointer count)
{
    ++*static_cast<int*>(count);
    // Keeps the source firing until g_source_remove.
    return G_SOURCE_CONTINUE;
}

TEST_F(LoopE2eTest, TimersFireWhileGetMessageIsIdle)
{
    RecordingWindow window(L"Pictavo e2e timer", 10, 10, 50, 50, 0);
    ASSERT_NE(SetTimer(window.hwnd(), 7, 30, nullptr), 0u);
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_TIMER) >= 4; }, 5000));
    // A window timer's WM_TIMER carries its id, 7, in wParam.
    EXPECT_EQ(window.Find(WM_TIMER)->wParam, 7u);
}

TEST_F(LoopE2eTest, PostFromAnotherThreadWakesGetMessage)
{
    RecordingWindow window(L"Pictavo e2e wake", 10, 10, 50, 50, 0);
    Watchdog watchdog(10, "the post waking GetMessageW");
    // The post comes once this thread sleeps in GetMessageW.
    std::thread poster([&, owner = testsupport::ThreadId()] {
        testsupport::AwaitBlocked({owner});
        PostMessageW(window.hwnd(), WM_APP + 1, 42, 0);
    });
    MSG msg{};
    // No timer runs: only the post can end this wait.
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // Joined before the assertions: a failing ASSERT returns, and destroying a joinable
    // std::thread would end the process.
    poster.join();
    ASSERT_GT(got, 0);
    EXPECT_EQ(msg.message, WM_APP + 1);
    EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(LoopE2eTest, InputPaintingAndGtkSourcesGoBeforeATimerSlowerThanItsPeriod)
{
    RecordingWindow window(L"Pictavo e2e busy", 200, 150, 200, 150, 0xFFFFFF);
    ShowWindow(window.hwnd(), SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_PAINT) > 0; }));
    int glibTicks = 0;
    const guint source = g_timeout_add(50, &CountGlibTick, &glibTicks);
    g_ticks = 0;
    const UINT_PTR slow = SetTimer(nullptr, 0, 30, &SlowTick);
    const size_t from = window.received().size();
    const size_t paints = window.Count(WM_PAINT);
    // Forces a fresh WM_PAINT, counted against paints.
    InvalidateRect(window.hwnd(), nullptr, FALSE);
    // The click is sent again each round until the test stops it, in case one arrives before the
    // window can take it.
    InputRepeater user({"xdotool mousemove 260 200 click 1"});
    const bool served = PumpUntil(
        [&] {
            // Five GTK ticks at 50 ms take at least 250 ms, all while the slow timer is always
            // due.
            return glibTicks >= 5 && window.Find(WM_LBUTTONUP, from) != nullptr &&
                   window.Count(WM_PAINT) > paints;
        },
        4000);
    user.Stop();
    KillTimer(nullptr, slow);
    // Removed before returning, because the source holds a pointer to the local glibTicks.
    g_source_remove(source);
    EXPECT_TRUE(served) << "GTK source ticks " << glibTicks << ", click "
                        << (window.Find(WM_LBUTTONUP, from) != nullptr) << ", paints "
                        << window.Count(WM_PAINT) - paints;
    EXPECT_GE(g_ticks.load(), 5) << "the slow timer itself must keep running";
}

TEST_F(LoopE2eTest, MessageBoxAnswersOkToReturnAndKeepsTimersRunning)
{
    // This test drives the display with xdotool, so it is skipped without it.
    if (!XServer::HasTool("xdotool"))
        GTEST_SKIP() << "xdotool is missing";
    g_ticks = 0;
    const UINT_PTR counter = SetTimer(nullptr, 0, 20, &CountTick);
    int answer = 0;
    {
        Watchdog watchdog(15, "the message box's answer to Return");
        // Timers only run inside the box's own loop here: the answer waits until they have.
        InputRepeater user(
            {"xdotool search --sync --onlyvisible --name '^Pictavo e2e box$' windowfocus --sync key Return"},
            300, [] { return g_ticks.load() >= 5; });
        answer = MessageBoxW(nullptr, L"转换完成", L"Pictavo e2e box", MB_OK | MB_ICONINFORMATION);
    }
    KillTimer(nullptr, counter);
    EXPECT_EQ(answer, IDOK);
    EXPECT_GE(g_ticks.load(), 5) << "timers stopped while the box was up";
}

TEST_F(LoopE2eTest, QuitDuringAMessageBoxEndsItAndIsPostedAgain)
{
    Watchdog watchdog(15, "the quit ending the message box");
    const UINT_PTR quitter = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        // One-shot: the timer kills itself, then posts quit code 3 while the box below is up.
        KillTimer(nullptr, id);
        PostQuitMessage(3);
    });
    ASSERT_NE(quitter, 0u);
    // The quit ends the box, which answers IDNO.
    EXPECT_EQ(MessageBoxW(nullptr, L"question", L"Pictavo e2e quit", MB_YESNO), IDNO);
    MSG msg{};
    // The quit is posted again once the box returns: GetMessageW gives 0 for WM_QUIT, with the
    // code in wParam.
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 3u);
}
} // namespace
