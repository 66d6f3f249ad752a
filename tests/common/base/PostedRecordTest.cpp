// Records posted to a window with PostRecord have one owner on every road: the receiver that
// takes them, PostRecord when the post fails, and the message queue when the message is thrown
// away unread because its window was destroyed or its thread ended first.
#include "common/base/PostedRecord.h"

#include "tests/support/Waiting.h"

#include "platform/Win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr UINT kRecordMessage = WM_APP + 21;

struct Counted
{
    static inline std::atomic<int> freed{0};
    ~Counted() { ++freed; }
};

// A window of the calling thread whose procedure takes and frees every record it reads.
HWND MakeReceiver()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpszClassName = L"PostedRecordReceiver";
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == kRecordMessage)
        {
            TakeRecord<Counted>(wParam).reset();
            return 0;
        }
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    };
    ::RegisterClassExW(&wc);
    return ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
}

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
}
} // namespace

TEST(PostedRecord, EveryRecordIsFreedOnceWhicheverWayItsMessageGoes)
{
    // Read by the receiver: freed there, and nothing else frees it when the window goes.
    HWND receiver = MakeReceiver();
    ASSERT_NE(receiver, nullptr);
    ASSERT_TRUE(PostRecord(receiver, kRecordMessage, std::make_unique<Counted>()));
    Pump();
    EXPECT_EQ(Counted::freed, 1);
    ::DestroyWindow(receiver);
    EXPECT_EQ(Counted::freed, 1);

    // The window is destroyed before it reads two records: both are freed with it.
    receiver = MakeReceiver();
    ASSERT_TRUE(PostRecord(receiver, kRecordMessage, std::make_unique<Counted>()));
    ASSERT_TRUE(PostRecord(receiver, kRecordMessage, std::make_unique<Counted>()));
    ::DestroyWindow(receiver);
    EXPECT_EQ(Counted::freed, 3);
    Pump();
    EXPECT_EQ(Counted::freed, 3);

    // No window to post to: PostRecord frees it.
    EXPECT_FALSE(PostRecord(receiver, kRecordMessage, std::make_unique<Counted>()));
    EXPECT_EQ(Counted::freed, 4);

    // The receiver's thread ends before it reads: freed as its queue goes.
    std::atomic<HWND> other{nullptr};
    std::atomic<bool> made{false};
    std::atomic<bool> posted{false};
    std::thread thread([&] {
        other = MakeReceiver();
        made = true;
        while (!posted)
            std::this_thread::yield();
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return made.load(); }));
    const bool sent = PostRecord(other.load(), kRecordMessage, std::make_unique<Counted>());
    posted = true;
    thread.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(Counted::freed, 5);
}
