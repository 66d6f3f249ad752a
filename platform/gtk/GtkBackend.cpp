/*
 * Runs the GTK window backend on one UI thread. Install starts GTK once, registers this backend
 * for windows and painting and attaches the core pump; later calls return the same backend. Window
 * calls from other threads are queued to the UI thread through RunOnUi, and there they look up the
 * NativeWindow kept in m_windows by handle, so work for a window already gone does nothing. Wait
 * and DispatchPending iterate the GLib main loop on the UI thread and record its depth for
 * InForeignLoop, and Wake from another thread ends a blocking Wait early.
 */
#include "platform/gtk/GtkBackend.h"

#include "platform/gtk/CorePump.h"
#include "platform/gtk/DisplayStacking.h"
#include "platform/gtk/GtkPaintTarget.h"
#include "platform/gtk/MouseTracking.h"
#include "platform/gtk/NativeWindow.h"

#include <unistd.h>

namespace platform
{
namespace
{
// Set by Install with release ordering and read with acquire ordering, so another thread that sees
// the pointer also sees a fully built backend.
std::atomic<GtkBackend*> g_active{nullptr};
// The most main-loop iterations one DispatchPending runs.
constexpr int kPendingRounds = 32;

struct TimeoutFlag
{
    bool elapsed = false;
};

// Wait's timer callback; G_SOURCE_REMOVE makes the timer fire once and then remove itself.
gboolean MarkElapsed(gpointer data) noexcept
{
    static_cast<TimeoutFlag*>(data)->elapsed = true;
    return G_SOURCE_REMOVE;
}

// Runs a queued closure on the UI thread and swallows any exception, since none may cross back
// into GLib's C callback.
gboolean RunWork(gpointer data) noexcept
try
{
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}
catch (...)
{
    return G_SOURCE_REMOVE;
}

gboolean FreeWindow(gpointer data) noexcept
{
    delete static_cast<NativeWindow*>(data);
    return G_SOURCE_REMOVE;
}

// Destroy notify for the heap closure, so it is freed whether or not it ran.
void DeleteWork(gpointer data) noexcept
{
    delete static_cast<std::function<void()>*>(data);
}
} // namespace

// The constructing thread, the one calling Install, becomes the UI thread that OnUiThread compares
// against.
GtkBackend::GtkBackend() : m_uiThread(static_cast<DWORD>(::gettid()))
{
    // Read once here; with a compositor, every native window created later gets the RGBA visual.
    m_composited = gdk_screen_is_composited(gdk_screen_get_default()) != FALSE;
}

GtkBackend* GtkBackend::Install()
{
    if (GtkBackend* installed = g_active.load(std::memory_order_acquire))
        return installed;
    // Window placement is a program's own business only under X11 (XWayland on Wayland desktops).
    gdk_set_allowed_backends("x11");
    // Returns nullptr and installs nothing when GTK cannot start.
    if (!gtk_init_check(nullptr, nullptr))
        return nullptr;
    // Lives as long as the process: windows of any thread may reach it until the very end.
    auto* backend = new GtkBackend;
    SetPaintTargetFactory([backend](HWND hwnd) { return std::make_unique<GtkPaintTarget>(*backend, hwnd); });
    SetWindowBackend(backend);
    // Published only after the factory and window backend are registered.
    g_active.store(backend, std::memory_order_release);
    CorePump::Attach(*backend);
    return backend;
}

bool GtkBackend::OnUiThread() const
{
    return static_cast<DWORD>(::gettid()) == m_uiThread;
}

void GtkBackend::RunOnUi(std::function<void()> work)
{
    if (OnUiThread())
    {
        work();
        return;
    }
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &RunWork,
                               new std::function<void()>(std::move(work)), &DeleteWork);
}

NativeWindow* GtkBackend::Find(HWND hwnd) const
{
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second.get();
}

NativeWindow* GtkBackend::FindRoot(HWND hwnd) const
{
    return Find(GetAncestor(hwnd, GA_ROOT));
}

NativeWindow* GtkBackend::FindByGdk(GdkWindow* gdk) const
{
    // A linear scan; a null gdk never matches.
    for (const auto& [hwnd, window] : m_windows)
    {
        if (gdk != nullptr && window->Gdk() == gdk)
            return window.get();
    }
    return nullptr;
}

bool GtkBackend::TopLevelAt(POINT point, HWND& root)
{
    GdkWindow* top = nullptr;
    // False off the UI thread or without an X display. Otherwise true, with root null when the top
    // window there is not one of the windows in m_windows.
    if (!OnUiThread() || !DisplayStacking::TopLevelAt(point, top))
        return false;
    const NativeWindow* window = FindByGdk(top);
    root = window != nullptr ? window->Handle() : nullptr;
    return true;
}

bool GtkBackend::InForeignLoop() const
{
    // Our own wait iterates at the depth it recorded; a loop started from inside one of its
    // dispatches (a GTK modal dialog) runs deeper. Outside every wait, any loop is foreign.
    return m_waitDepths.empty() || g_main_depth() > m_waitDepths.back();
}

void GtkBackend::CreateNative(HWND hwnd)
{
    if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0)
        return; // child windows are drawn by their top-level window
    RunOnUi([this, hwnd] {
        // Checked again on the UI thread, because the window may have been destroyed or already
        // created before the queued work runs.
        if (!IsWindow(hwnd) || Find(hwnd) != nullptr)
            return;
        GdkVisual* visual = m_composited ? gdk_screen_get_rgba_visual(gdk_screen_get_default()) : nullptr;
        m_windows.emplace(hwnd, std::make_unique<NativeWindow>(*this, hwnd, visual));
    });
}

void GtkBackend::DestroyNative(HWND hwnd)
{
    // Forgotten at once on the calling thread, so tracking stops before the queued teardown runs.
    MouseTracking::Instance().Forget(hwnd);
    RunOnUi([this, hwnd] {
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end())
            return;
        // Clears the cached pointer window so that it never refers to the window being freed.
        if (m_pointerWindow == it->second.get())
            m_pointerWindow = nullptr;
        // The procedure may be destroying its window from inside one of the widget's own
        // handlers (a paint, a key): the widget goes silent now and is freed once idle.
        NativeWindow* window = it->second.release();
        m_windows.erase(it);
        window->Detach();
        g_idle_add_full(G_PRIORITY_HIGH_IDLE, &FreeWindow, window, nullptr);
    });
}

void GtkBackend::Show(HWND hwnd, int command)
{
    RunOnUi([this, hwnd, command] {
        if (NativeWindow* window = Find(hwnd))
            window->Show(command);
    });
}

void GtkBackend::Move(HWND hwnd, const RECT& windowRect)
{
    RunOnUi([this, hwnd, windowRect] {
        if (NativeWindow* window = Find(hwnd))
            window->Move(windowRect);
    });
}

void GtkBackend::SetImeCaret(HWND hwnd, const RECT& caret)
{
    RunOnUi([this, hwnd, caret] {
        if (NativeWindow* window = FindRoot(hwnd))
            window->Keyboard().SetCaret(caret);
    });
}

bool GtkBackend::ReadComposition(HWND hwnd, std::wstring& text, int& cursor)
{
    NativeWindow* window = OnUiThread() ? FindRoot(hwnd) : nullptr;
    return window != nullptr && window->Keyboard().Composition(text, cursor);
}

void GtkBackend::Restack(HWND hwnd, HWND insertAfter)
{
    RunOnUi([this, hwnd, insertAfter] {
        if (NativeWindow* window = Find(hwnd))
            window->Restack(insertAfter);
    });
}

void GtkBackend::SetTitle(HWND hwnd, const std::wstring& title)
{
    RunOnUi([this, hwnd, title] {
        if (NativeWindow* window = Find(hwnd))
            window->SetTitle(title);
    });
}

void GtkBackend::Invalidate(HWND hwnd, const RECT* rect)
{
    const bool whole = rect == nullptr;
    // The rectangle is copied into the closure, because the caller's pointer may not outlive a
    // queued call.
    const RECT area = whole ? RECT{} : *rect;
    RunOnUi([this, hwnd, whole, area] {
        if (NativeWindow* window = Find(hwnd))
            window->Invalidate(whole ? nullptr : &area);
    });
}

void GtkBackend::IterateAsWait(const std::function<bool()>& more, gboolean mayBlock)
{
    // Records the depth before iterating, so InForeignLoop treats a loop started inside these
    // dispatches as deeper; pushing and popping keep nested waits stacked.
    m_waitDepths.push_back(g_main_depth());
    while (more())
        g_main_context_iteration(nullptr, mayBlock);
    m_waitDepths.pop_back();
}

void GtkBackend::StyleChanged(HWND hwnd)
{
    RunOnUi([this, hwnd] {
        if (NativeWindow* window = Find(hwnd))
            window->Restyle();
    });
}

bool GtkBackend::Wait(DWORD timeoutMs)
{
    if (!OnUiThread())
        return false;
    // A zero timeout only drains ready sources, without blocking.
    if (timeoutMs == 0)
    {
        DispatchPending();
        return true;
    }
    TimeoutFlag timeout;
    // INFINITE gets no timer, and source 0 then means there is no timer to remove.
    const guint source = timeoutMs == INFINITE ? 0 : g_timeout_add(timeoutMs, &MarkElapsed, &timeout);
    // exchange(false) consumes one Wake so that a later Wait blocks again; Wait(100) returns after
    // a Wake or once the timer fires, whichever comes first.
    IterateAsWait([&] { return !m_wakePending.exchange(false) && !timeout.elapsed; }, TRUE);
    // A timer that fired has already removed itself; one that has not is removed here, so it never
    // writes to the timeout flag after Wait returns.
    if (source != 0 && !timeout.elapsed)
        g_source_remove(source);
    return true;
}

void GtkBackend::DispatchPending()
{
    if (!OnUiThread())
        return;
    // Bounded: a source that is always ready must not keep the thread's messages waiting.
    int rounds = 0;
    // Stops after kPendingRounds iterations, or sooner once nothing is pending.
    IterateAsWait([&] { return rounds++ < kPendingRounds && g_main_context_pending(nullptr); }, FALSE);
}

void GtkBackend::Wake(DWORD threadId)
{
    // Only the UI thread's id wakes the loop; any other id is ignored.
    if (threadId != m_uiThread)
        return;
    // The flag is set before the wakeup, so the iteration it wakes sees the flag when Wait checks
    // more().
    m_wakePending.store(true);
    g_main_context_wakeup(nullptr);
}
} // namespace platform
