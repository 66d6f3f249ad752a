#include "platform/gtk/InputGrab.h"

#include "platform/Window.h"
#include "platform/gtk/MouseTracking.h"
#include "platform/gtk/RawPresses.h"

namespace platform
{
namespace
{
bool TakesNoFocus(HWND hwnd)
{
    return (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)) & WS_EX_NOACTIVATE) != 0;
}
} // namespace

void InputGrab::Connect(GtkWidget* widget)
{
    m_widget = widget;
    g_signal_connect(widget, "map-event", G_CALLBACK(&InputGrab::OnMap), this);
    g_signal_connect(widget, "grab-broken-event", G_CALLBACK(&InputGrab::OnBroken), this);
}

void InputGrab::Take()
{
    m_whenMapped = false;
    GdkWindow* window = m_widget != nullptr ? gtk_widget_get_window(m_widget) : nullptr;
    if (window == nullptr)
        return;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    GdkSeatCapabilities grabbed = GDK_SEAT_CAPABILITY_ALL_POINTING;
    if (TakesNoFocus(m_hwnd))
    {
        // Where the display offers no raw events, the pointer is grabbed as for any window: a
        // press outside then only ends the capture.
        const bool heard = RawPresses::Listen(gdk_window_get_display(window),
                                              [hwnd = m_hwnd, seat] { PressedElsewhere(hwnd, seat); });
        grabbed = heard ? GDK_SEAT_CAPABILITY_KEYBOARD : GDK_SEAT_CAPABILITY_ALL;
    }
    else
        RawPresses::Stop(); // the capture moved on from a window that heard them
    const GdkGrabStatus status =
        gdk_seat_grab(seat, window, grabbed, TRUE, nullptr, nullptr, nullptr, nullptr);
    if (status == GDK_GRAB_SUCCESS)
        return;
    if (status == GDK_GRAB_NOT_VIEWABLE)
    {
        // Shown and waiting for the window manager to map it; a hidden window's capture only
        // gets its own input, as before.
        m_whenMapped = gtk_widget_get_visible(m_widget) != FALSE;
        return;
    }
    Lost(); // another program holds the pointer or the keyboard
}

bool InputGrab::HoldsCapture(HWND hwnd)
{
    const HWND capture = MouseTracking::Instance().Capture();
    return capture != nullptr && GetAncestor(capture, GA_ROOT) == hwnd;
}

void InputGrab::Lost()
{
    m_whenMapped = false;
    EndCapture(m_hwnd);
}

void InputGrab::EndCapture(HWND hwnd)
{
    if (!HoldsCapture(hwnd))
        return;
    RawPresses::Stop();
    if (const HWND capture = MouseTracking::Instance().SetCapture(nullptr))
        SendMessageW(capture, WM_CAPTURECHANGED, 0, 0);
}

void InputGrab::PressedElsewhere(HWND hwnd, GdkSeat* seat)
{
    if (!HoldsCapture(hwnd))
        return;
    gdk_seat_ungrab(seat);
    EndCapture(hwnd);
}

gboolean InputGrab::OnMap(GtkWidget*, GdkEvent*, gpointer self) noexcept
try
{
    auto* grab = static_cast<InputGrab*>(self);
    const bool waiting = grab->m_whenMapped;
    grab->m_whenMapped = false;
    if (waiting && HoldsCapture(grab->m_hwnd))
        grab->Take();
    return FALSE;
}
catch (...)
{
    return FALSE;
}

gboolean InputGrab::OnBroken(GtkWidget*, GdkEventGrabBroken* event, gpointer self) noexcept
try
{
    // A grab that moved to another window of ours went with the capture; one that ends with a
    // button's release was never the capture's.
    if (event->grab_window == nullptr && event->implicit == FALSE)
        static_cast<InputGrab*>(self)->Lost();
    return FALSE;
}
catch (...)
{
    return FALSE;
}
} // namespace platform
