// Real windows on a private X server: they appear, paint, change state and stack as asked.
#include "platform/Display.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "platform/Layered.h"
#include "tests/e2e/RecordingWindow.h"
#include "tests/e2e/Screenshot.h"
#include "tests/e2e/WindowManager.h"
#include "tests/support/DisplayFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace
{
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;

class WindowE2eTest : public DisplayFixture
{
protected:
    WindowE2eTest() : DisplayFixture({"xdotool", "import"}) {}

    static constexpr int kShowMs = 15000;

    // Shows the window and waits until it has painted and the display shows it.
    static ::testing::AssertionResult ShowAndPaint(RecordingWindow& window)
    {
        // The count is taken before showing, so only a paint that follows this ShowWindow
        // satisfies the wait, not one left over from creation.
        const size_t before = window.Count(WM_PAINT);
        ShowWindow(window.hwnd(), SW_SHOW);
        WCHAR title[128] = {};
        // The title is read back from the window itself and used as the xdotool search pattern, so
        // callers need only pass the window; a title longer than 127 characters would be cut short
        // here.
        GetWindowTextW(window.hwnd(), title, 128);
        const std::string name = testsupport::Narrow(title);
        // A window manager that has just started may take seconds to map it on a loaded machine.
        ::testing::AssertionResult shown =
            PumpUntil([&] { return window.Count(WM_PAINT) > before && !Visible(name).empty(); }, kShowMs);
        // On timeout the message gathers the new paint count, what xdotool sees, the Win32
        // visibility flag, the X window tree, the root's client list and the openbox process, to
        // show which side stalled.
        if (!shown)
            shown << "; paints " << window.Count(WM_PAINT) - before << ", visible to xdotool: '"
                  << Visible(name) << "', IsWindowVisible " << IsWindowVisible(window.hwnd()) << "\n"
                  << XServer::Output("xwininfo -root -tree | grep -i '" + name + "'") << "\n"
                  << XServer::Output("xprop -root _NET_CLIENT_LIST _NET_SUPPORTING_WM_CHECK") << "\n"
                  << XServer::Output("pgrep -a openbox");
        return shown;
    }

    static std::string Visible(const std::string& title)
    {
        // The title is placed in single quotes inside a shell command and xdotool treats it as a
        // pattern, so a title must hold no quote; empty output means no visible window matched.
        return XServer::Output("xdotool search --onlyvisible --name '" + title + "'");
    }

    // Pumps until a screenshot shows the colour at the screen point; the last one is kept.
    static bool ScreenShows(Screenshot& shot, const char* name, int x, int y, COLORREF color)
    {
        // Each attempt overwrites the file for name, so after a timeout the last screenshot is
        // left to look at; a failed Take counts as not yet.
        return PumpUntil([&] { return shot.Take(ShotPath(name)) && shot.Pixel(x, y) == color; });
    }
};

TEST_F(WindowE2eTest, ShownWindowIsFoundByTitleAndShowsWhatItPainted)
{
    // The window spans x 100..399 and y 120..319: 110,130 and 390,310 lie 10 px inside its
    // corners, while 95,115 and 405,325 lie 5 px outside them.
    RecordingWindow window(L"Pictavo e2e paint", 100, 120, 300, 200, kRed);
    ASSERT_NE(window.hwnd(), nullptr);
    ASSERT_TRUE(ShowAndPaint(window));

    EXPECT_FALSE(Visible("Pictavo e2e paint").empty());
    Screenshot shot;
    ASSERT_TRUE(PumpUntil([&] {
        return shot.Take(ShotPath("paint")) && shot.Pixel(110, 130) == kRed && shot.Pixel(390, 310) == kRed;
    })) << "what the window painted never reached the screen";
    // The outside points are checked on the last screenshot only, the first one that showed both
    // inside points red.
    EXPECT_NE(shot.Pixel(95, 115), kRed) << "the window painted outside its rectangle";
    EXPECT_NE(shot.Pixel(405, 325), kRed) << "the window painted outside its rectangle";
}

TEST_F(WindowE2eTest, MinimiseAndRestoreFollowTheCoreState)
{
    RecordingWindow window(L"Pictavo e2e minimise", 50, 50, 200, 150, kGreen);
    ASSERT_TRUE(ShowAndPaint(window));

    ShowWindow(window.hwnd(), SW_MINIMIZE);
    // The wait needs both the iconic state and a recorded WM_SIZE, so the Find below cannot return
    // null when dereferenced.
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(window.hwnd()) && window.Find(WM_SIZE) != nullptr; }));
    EXPECT_EQ(window.Find(WM_SIZE)->wParam, SIZE_MINIMIZED);

    ShowWindow(window.hwnd(), SW_RESTORE);
    // Being no longer iconic in Win32 terms is not enough: the window must also be mapped again,
    // so that the --onlyvisible search finds it.
    EXPECT_TRUE(
        PumpUntil([&] { return !IsIconic(window.hwnd()) && !Visible("Pictavo e2e minimise").empty(); }));

    // Hiding must unmap the X window, after which the visible search returns nothing.
    ShowWindow(window.hwnd(), SW_HIDE);
    EXPECT_TRUE(PumpUntil([&] { return Visible("Pictavo e2e minimise").empty(); }));
}

TEST_F(WindowE2eTest, TopmostAndNotTopmostRaiseTheWindow)
{
    // Green covers x 500..699, y 100..299 and blue covers x 600..799, y 150..349, so 650,200 lies
    // in both and shows whichever is on top.
    RecordingWindow green(L"Pictavo e2e green", 500, 100, 200, 200, kGreen);
    RecordingWindow blue(L"Pictavo e2e blue", 600, 150, 200, 200, kBlue);
    ASSERT_TRUE(ShowAndPaint(green));
    ASSERT_TRUE(ShowAndPaint(blue));
    Screenshot shot;
    ASSERT_TRUE(ScreenShows(shot, "stack-before", 650, 200, kBlue)) << "the later window starts on top";

    // SWP_NOMOVE and SWP_NOSIZE make the zero coordinates ignored, so only the stacking changes.
    SetWindowPos(green.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(ScreenShows(shot, "stack-topmost", 650, 200, kGreen));
    EXPECT_NE(GetWindowLongW(green.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    // Dropping topmost alone need not lower green, so blue is raised with HWND_TOP before the
    // overlap is expected to show blue again.
    SetWindowPos(green.hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(blue.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(ScreenShows(shot, "stack-after", 650, 200, kBlue));
    EXPECT_EQ(GetWindowLongW(green.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(WindowE2eTest, MovingAndResizingReachTheDisplay)
{
    // The old place spans 40..159 by 40..119 and the new one 300..459 by 400..489; the checks
    // sample 5 px inside the new corners and 45,45 inside the old rectangle.
    RecordingWindow window(L"Pictavo e2e move", 40, 40, 120, 80, kRed);
    ASSERT_TRUE(ShowAndPaint(window));
    MoveWindow(window.hwnd(), 300, 400, 160, 90, TRUE);
    Screenshot shot;
    EXPECT_TRUE(PumpUntil([&] {
        return shot.Take(ShotPath("move")) && shot.Pixel(305, 405) == kRed && shot.Pixel(455, 485) == kRed &&
               shot.Pixel(45, 45) != kRed;
    })) << "the window is not at its new place, or the old place was left behind";
}

TEST_F(WindowE2eTest, OpacityWithoutACompositorIsKeptForTheFramework)
{
    // The window is created layered so that the layered attributes can be set and read on it.
    RecordingWindow window(L"Pictavo e2e layered", 200, 500, 150, 100, kRed, WS_EX_LAYERED);
    ASSERT_TRUE(ShowAndPaint(window));
    EXPECT_FALSE(platform::IsCompositing()) << "Xvfb runs no compositor";

    // An alpha of 128 out of 255 with LWA_ALPHA must read back unchanged, even though nothing on
    // this display applies it.
    ASSERT_TRUE(SetLayeredWindowAttributes(window.hwnd(), 0, 128, LWA_ALPHA));
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window.hwnd(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, LWA_ALPHA);
    // A repaint is forced and waited for, so the screenshot shows painting done after the alpha
    // was set.
    const size_t paints = window.Count(WM_PAINT);
    InvalidateRect(window.hwnd(), nullptr, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_PAINT) > paints; }));
    Screenshot shot;
    // 260,550 lies inside 200..349 by 500..599; an exact red there means the pixel was not blended
    // with what lies beneath.
    EXPECT_TRUE(ScreenShows(shot, "layered", 260, 550, kRed))
        << "without a compositor the window itself stays opaque";
}

// The main window is made resizable and then fixed by taking the style bits away after its
// creation, as the framework does with its skin's size: the window manager must then neither
// resize nor maximise it.
TEST_F(WindowE2eTest, StyleBitsTakenAwayAfterCreationKeepTheWindowManagerFromResizing)
{
    // The test is skipped, not failed, when the window manager or its tools are absent.
    if (!XServer::HasTool("openbox") || !XServer::HasTool("wmctrl") || !XServer::HasTool("xprop"))
        GTEST_SKIP() << "openbox, wmctrl or xprop is missing";
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    constexpr DWORD kResizable = WS_POPUP | WS_THICKFRAME | WS_MAXIMIZEBOX;
    RecordingWindow window(L"Pictavo e2e fixed", 200, 150, 300, 200, kGreen, 0, kResizable);
    ASSERT_TRUE(ShowAndPaint(window));
    SetWindowLongW(window.hwnd(), GWL_STYLE, WS_POPUP);
    // The ^ and $ anchors match only this exact title; head -1 keeps one id, and its trailing
    // newline is cut off below.
    const std::string id =
        XServer::Output("xdotool search --onlyvisible --name '^Pictavo e2e fixed$' | head -1");
    ASSERT_FALSE(id.empty());
    const std::string xid = id.substr(0, id.find('\n'));
    // The fixed size reaches the window manager as WM_NORMAL_HINTS whose minimum and maximum both
    // equal the current 300 by 200.
    EXPECT_TRUE(PumpUntil([&] {
        const std::string hints = XServer::Output("xprop -id " + xid + " WM_NORMAL_HINTS");
        return hints.find("minimum size: 300 by 200") != std::string::npos &&
               hints.find("maximum size: 300 by 200") != std::string::npos;
    })) << XServer::Output("xprop -id " + xid + " WM_NORMAL_HINTS");

    // The manager handles requests in order: once "above" shows, the maximise before it was
    // handled too.
    XServer::Run("wmctrl -i -r " + xid + " -b add,maximized_vert,maximized_horz");
    XServer::Run("wmctrl -i -r " + xid + " -b add,above");
    ASSERT_TRUE(PumpUntil([&] {
        return XServer::Output("xprop -id " + xid + " _NET_WM_STATE").find("ABOVE") != std::string::npos;
    }));
    // After the maximise request, the Win32 rectangle, the zoomed state and the X geometry must
    // all still say 300 by 200.
    RECT rect{};
    GetWindowRect(window.hwnd(), &rect);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    EXPECT_FALSE(IsZoomed(window.hwnd()));
    const std::string geometry = XServer::Output("xdotool getwindowgeometry " + xid);
    EXPECT_NE(geometry.find("Geometry: 300x200"), std::string::npos) << geometry;
}

TEST_F(WindowE2eTest, ScreenMetricsComeFromTheMonitor)
{
    // This expects the display to be 1280 by 800, and the work area to cover the whole screen with
    // nothing reserving a strip of it.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right - work.left, 1280);
    EXPECT_EQ(work.bottom - work.top, 800);
}
} // namespace
