// FindWindowW among this process's own windows, and what it publishes for others.
#include "platform/WindowFinder.h"
#include "platform/ipc/WindowRegistry.h"
#include "tests/platform/ipc/HostProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using platform::ipc::SharedWindow;
using platform::ipc::WindowRegistry;

namespace
{
// Answering WM_COPYDATA with 31 shows that the window procedure of this process handled the
// message directly.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return msg == WM_COPYDATA ? 31 : DefWindowProcW(hwnd, msg, wParam, lParam);
}

class LocalWindowTest : public ::testing::Test
{
protected:
    // Registers the class once for the whole suite; the return value is not checked.
    static void SetUpTestSuite()
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = L"LocalFinderClass";
        RegisterClassExW(&wc);
    }

    // With WS_CHILD and a parent, the result is a child window, not a top-level one.
    static HWND Make(LPCWSTR title, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr)
    {
        return CreateWindowExW(0, L"LocalFinderClass", title, style, 0, 0, 10, 10, parent, nullptr, nullptr,
                               nullptr);
    }

    // What this process has published, as another process reads it.
    static std::vector<SharedWindow> Published()
    {
        std::vector<SharedWindow> windows;
        unsigned long long startTime = 0;
        const std::string text = testsupport::ReadFile(
            testsupport::Join(WindowRegistry::Folder(), std::to_string(::getpid()) + ".win"));
        // Parse reads the entry just as another process would, under this pid; startTime is filled
        // in but not used.
        WindowRegistry::Parse(text, ::getpid(), &startTime, &windows);
        return windows;
    }
};
} // namespace

TEST_F(LocalWindowTest, FollowsCreationRetitlingAndDestruction)
{
    const HWND main = Make(L"Pictavo");
    const HWND child = Make(L"Pictavo child", WS_CHILD, main);
    ASSERT_NE(child, nullptr);
    // Own windows come back with their real handles.
    EXPECT_EQ(FindWindowW(nullptr, L"Pictavo"), main);
    // The class name is matched regardless of case, and a null title matches any title.
    EXPECT_EQ(FindWindowW(L"LOCALFINDERCLASS", L"Pictavo"), main);
    EXPECT_EQ(FindWindowW(L"LocalFinderClass", nullptr), main);
    EXPECT_EQ(SendMessageW(FindWindowW(nullptr, L"Pictavo"), WM_COPYDATA, 0, 0), 31);
    // Child windows are not top-level windows.
    EXPECT_EQ(FindWindowW(nullptr, L"Pictavo child"), nullptr);
    // Only the top-level window is published; the child is not.
    ASSERT_EQ(Published().size(), 1u);
    EXPECT_EQ(Published()[0].title, L"Pictavo");
    EXPECT_EQ(Published()[0].className, L"LocalFinderClass");

    SetWindowTextW(main, L"Pictavo 卸载程序");
    EXPECT_EQ(FindWindowW(nullptr, L"Pictavo"), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, L"Pictavo 卸载程序"), main);
    // Retitling updates both local lookups and the published entry.
    EXPECT_EQ(Published()[0].title, L"Pictavo 卸载程序");

    DestroyWindow(main);
    EXPECT_EQ(FindWindowW(nullptr, L"Pictavo 卸载程序"), nullptr);
    // Nothing left to publish: the entry goes.
    EXPECT_FALSE(testsupport::Exists(
        testsupport::Join(WindowRegistry::Folder(), std::to_string(::getpid()) + ".win")));
}

TEST_F(LocalWindowTest, FirstMatchInCreationOrderAndOwnBeforeOthers)
{
    testsupport::TempDir dir("local");
    ipctest::HostProcess host;
    ASSERT_TRUE(host.Start("Same", dir / "report.txt", 1));
    const HWND foreign = FindWindowW(nullptr, L"Same");
    ASSERT_NE(foreign, nullptr);

    // Both local windows are found ahead of the foreign one with the same title, and in the order
    // they were created.
    const HWND first = Make(L"Same");
    const HWND second = Make(L"Same");
    EXPECT_EQ(FindWindowW(nullptr, L"Same"), first);
    DestroyWindow(first);
    EXPECT_EQ(FindWindowW(nullptr, L"Same"), second);
    DestroyWindow(second);
    EXPECT_EQ(FindWindowW(nullptr, L"Same"), foreign);
}

TEST_F(LocalWindowTest, WindowsOfAnEndedThreadAreWithdrawn)
{
    // The thread ends without destroying its window; afterwards the window is neither found nor
    // published.
    std::thread([] { Make(L"Worker window"); }).join();
    EXPECT_EQ(FindWindowW(nullptr, L"Worker window"), nullptr);
    EXPECT_TRUE(Published().empty());
}
