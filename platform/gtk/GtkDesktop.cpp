/*
 * Carries out the desktop calls on GDK's default display and on the native windows that the
 * GtkBackend keeps. Calls that must return a value now (ReadScreen, ReadPointer, ActiveRoot)
 * answer only on the UI thread and report failure from any other thread. Calls that change
 * something are handed to the UI thread through RunOnUi, and they look up the native window by
 * handle only when the work runs. A message box asked for on another thread runs on the UI thread
 * through ModalLoop, and its answer is returned to the caller.
 */
#include "platform/gtk/GtkDesktop.h"

#include "platform/gtk/DisplayStacking.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/gtk/MessageDialog.h"
#include "platform/gtk/ModalLoop.h"
#include "platform/gtk/MouseTracking.h"
#include "platform/gtk/NativeWindow.h"
#include "platform/gtk/RawPresses.h"

#include <map>
#include <string>

namespace platform
{
namespace
{
GdkSeat* DefaultSeat()
{
    return gdk_display_get_default_seat(gdk_display_get_default());
}

GdkDevice* Pointer()
{
    return gdk_seat_get_pointer(DefaultSeat());
}

// Cursors live as long as the display: one per name, made when first shown.
GdkCursor* CursorNamed(const char* name)
{
    // Never emptied and never freed. A null name is stored under the key "none". If neither the
    // name nor "default" gives a cursor, the nullptr is cached and handed to SetCursor from then
    // on.
    static std::map<std::string, GdkCursor*> cache;
    const std::string key = name != nullptr ? name : "none";
    auto it = cache.find(key);
    if (it == cache.end())
    {
        GdkDisplay* display = gdk_display_get_default();
        GdkCursor* made = gdk_cursor_new_from_name(display, key.c_str());
        if (made == nullptr)
            made = gdk_cursor_new_from_name(display, "default");
        it = cache.emplace(key, made).first;
    }
    return it->second;
}

RECT RectOf(const GdkRectangle& area)
{
    // GDK gives width and height, while RECT gives an exclusive right and bottom: x 10 with width
    // 100 becomes left 10, right 110.
    return RECT{area.x, area.y, area.x + area.width, area.y + area.height};
}
} // namespace

bool GtkDesktop::IsCompositing() const
{
    return m_display.IsCompositing();
}

bool GtkDesktop::ReadScreen(ScreenArea& screen)
{
    // Off the UI thread nothing is handed over, because the caller needs the answer at once.
    if (!m_display.OnUiThread())
        return false;
    GdkDisplay* display = gdk_display_get_default();
    // Without a primary monitor, the first monitor stands in; the count still covers every
    // monitor.
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr)
        monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr)
        return false;
    GdkRectangle geometry{};
    GdkRectangle work{};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work);
    screen.monitor = RectOf(geometry);
    screen.workArea = RectOf(work);
    screen.monitors = gdk_display_get_n_monitors(display);
    return true;
}

void GtkDesktop::Present(HWND root)
{
    m_display.RunOnUi([this, root] {
        // The window is looked up when the work runs, so a window destroyed in the meantime is
        // skipped.
        if (NativeWindow* window = m_display.Find(root))
            window->Present();
    });
}

HWND GtkDesktop::ActiveRoot()
{
    GdkWindow* active = nullptr;
    // The answer is nullptr when the stacking query fails, when no window is active, or when the
    // active window is none of ours.
    if (!m_display.OnUiThread() || !DisplayStacking::ActiveTopLevel(active) || active == nullptr)
        return nullptr;
    const NativeWindow* window = m_display.FindByGdk(active);
    return window != nullptr ? window->Handle() : nullptr;
}

void GtkDesktop::SetIcon(HWND hwnd, GObjectPtr<GdkPixbuf> image)
{
    // Work handed to the UI thread must be copyable: the reference travels bare and is owned
    // again there.
    m_display.RunOnUi([this, hwnd, raw = image.release()] {
        // Taking ownership again here releases the reference after the work, even when no window
        // is found.
        const GObjectPtr<GdkPixbuf> owned(raw);
        if (NativeWindow* window = m_display.FindRoot(hwnd))
            window->SetIcon(owned.get());
    });
}

void GtkDesktop::SetOpacity(HWND hwnd, double opacity)
{
    // The compositing check runs on the calling thread, so the call does nothing at all without a
    // compositor.
    if (!m_display.IsCompositing())
        return;
    m_display.RunOnUi([this, hwnd, opacity] {
        if (NativeWindow* window = m_display.Find(hwnd))
            window->SetOpacity(opacity);
    });
}

void GtkDesktop::ShowCursor(const char* name)
{
    // The name is captured as a bare pointer, not copied, so it must stay valid until the work
    // runs.
    m_display.RunOnUi([this, name] {
        const HWND capture = MouseTracking::Instance().Capture();
        // While a capture is held, the cursor belongs to the root of the capturing window;
        // otherwise it goes to the window the pointer was last seen over.
        NativeWindow* window = capture != nullptr ? m_display.FindRoot(capture) : m_display.PointerWindow();
        if (window != nullptr)
            window->SetCursor(CursorNamed(name));
    });
}

bool GtkDesktop::ReadPointer(POINT& point)
{
    if (!m_display.OnUiThread())
        return false;
    gint x = 0;
    gint y = 0;
    // With no screen asked for, the position comes back in screen coordinates.
    gdk_device_get_position(Pointer(), nullptr, &x, &y);
    point = POINT{x, y};
    return true;
}

void GtkDesktop::WarpPointer(POINT point)
{
    m_display.RunOnUi([point] { gdk_device_warp(Pointer(), gdk_screen_get_default(), point.x, point.y); });
}

void GtkDesktop::GrabPointer(HWND hwnd)
{
    m_display.RunOnUi([this, hwnd] {
        if (NativeWindow* window = m_display.FindRoot(hwnd))
            window->Grab();
    });
}

void GtkDesktop::UngrabPointer()
{
    m_display.RunOnUi([] {
        // Listening for raw presses stops before the seat is released, so a window that grabbed
        // only the keyboard no longer hears presses elsewhere.
        RawPresses::Stop();
        gdk_seat_ungrab(DefaultSeat());
    });
}

int GtkDesktop::ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    if (!m_display.OnUiThread())
        return ModalLoop::OnUiThread(m_display, [this, owner, text, caption, type] {
            return MessageDialog(m_display, owner).Run(text, caption, type);
        });
    return MessageDialog(m_display, owner).Run(text, caption, type);
}
} // namespace platform
