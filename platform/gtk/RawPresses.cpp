#include "platform/gtk/RawPresses.h"

#include "platform/gtk/DisplayStacking.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include <utility>

namespace platform
{
namespace
{
constexpr int kFirstWheelButton = 4;
constexpr int kLastWheelButton = 7;
constexpr guint kSettleMs = 10;
// How long a press that the display shows on one of our windows may be held back by a window
// manager before it counts as another program's (that window went away meanwhile).
constexpr gint64 kHeldBackUs = 300 * 1000;
// How long events still to be read may put off the answer.
constexpr gint64 kUnreadUs = 1000 * 1000;

struct Listening
{
    GdkDisplay* display = nullptr;
    int opcode = -1;
    bool filtering = false;
    RawPresses::Listener listener;
    // The raw press waiting to be told ours or not: its server time, when it came, whether one
    // of our windows got it.
    bool pending = false;
    Time time = 0;
    gint64 since = 0;
    bool ours = false;
    guint settle = 0;
};

Listening& Current()
{
    static Listening listening;
    return listening;
}

// XInput's opcode as GDK negotiated it for this client, or -1 when that is older than 2.1.
int RawEventOpcode(GdkDisplay* display)
{
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GdkDeviceManager* manager = gdk_display_get_device_manager(display);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (manager == nullptr || !GDK_IS_X11_DEVICE_MANAGER_XI2(manager))
        return -1;
    int opcode = -1;
    int major = 0;
    int minor = 0;
    g_object_get(manager, "opcode", &opcode, "major", &major, "minor", &minor, nullptr);
    return major > 2 || (major == 2 && minor >= 1) ? opcode : -1;
}

// The server time of a raw press of a button (not the wheel), or 0.
Time RawPressTime(Display* display, XGenericEventCookie& cookie)
{
    // GDK fetches a cookie's data before the filters run; where it has not, it is fetched here,
    // which only a raw event allows: GDK makes nothing of those.
    const bool fetched = cookie.data == nullptr && XGetEventData(display, &cookie) != False;
    const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
    const Time time =
        raw != nullptr && (raw->detail < kFirstWheelButton || raw->detail > kLastWheelButton) ? raw->time : 0;
    if (fetched)
        XFreeEventData(display, &cookie);
    return time;
}

// Whether an event is a press on one of our windows at that server time.
bool IsOwnPress(const XEvent& event, int opcode, Time time)
{
    if (event.type == ButtonPress)
        return event.xbutton.time == time;
    if (event.type != GenericEvent || event.xcookie.extension != opcode ||
        event.xcookie.evtype != XI_ButtonPress)
        return false;
    const auto* press = static_cast<const XIDeviceEvent*>(event.xcookie.data);
    return press == nullptr || press->time == time; // GDK reads its data later: any press of ours
}

bool AnotherProgramOnTop(GdkDisplay* display)
{
    POINT point{};
    gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), nullptr, &point.x,
                            &point.y);
    GdkWindow* top = nullptr;
    return DisplayStacking::TopLevelAt(point, top) && top == nullptr;
}
} // namespace

bool RawPresses::Listen(GdkDisplay* display, Listener listener)
{
    Stop();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display))
        return false;
    Listening& current = Current();
    current.opcode = RawEventOpcode(display);
    if (current.opcode < 0)
        return false;
    if (!current.filtering)
    {
        gdk_window_add_filter(nullptr, &RawPresses::Filter, nullptr);
        current.filtering = true;
    }
    current.display = display;
    current.listener = std::move(listener);
    Select(display, true);
    return true;
}

void RawPresses::Stop()
{
    Listening& current = Current();
    current.pending = false;
    if (current.settle != 0)
        g_source_remove(current.settle);
    current.settle = 0;
    if (current.display == nullptr)
        return;
    Select(current.display, false);
    current.display = nullptr;
    current.listener = nullptr;
}

void RawPresses::Select(GdkDisplay* display, bool presses)
{
    // The master pointer's raw events: one per press, whichever device made it. GDK's own
    // selection on the root window is made for all devices and stays as it is.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (presses)
        XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    gdk_x11_display_error_trap_push(display);
    XISelectEvents(xdisplay, DefaultRootWindow(xdisplay), &mask, 1);
    XFlush(xdisplay);
    gdk_x11_display_error_trap_pop_ignored(display);
}

void RawPresses::Pressed(unsigned long time)
{
    Listening& current = Current();
    current.pending = true;
    current.time = time;
    current.since = g_get_monotonic_time();
    current.ours = false;
    // The press of ours that this raw press brings, if any, comes with it: after a round trip
    // it is among the events read.
    XSync(gdk_x11_display_get_xdisplay(current.display), False);
    if (current.settle == 0)
        current.settle = g_timeout_add(kSettleMs, &RawPresses::Settle, nullptr);
}

gboolean RawPresses::Settle(gpointer) noexcept
try
{
    Listening& current = Current();
    if (!current.pending || current.ours || current.display == nullptr)
    {
        current.pending = false;
        current.settle = 0;
        return G_SOURCE_REMOVE;
    }
    // Events still to be read may hold our press.
    const gint64 waited = g_get_monotonic_time() - current.since;
    if ((gdk_events_pending() || XPending(gdk_x11_display_get_xdisplay(current.display)) > 0) &&
        waited < kUnreadUs)
        return G_SOURCE_CONTINUE;
    if (waited < kHeldBackUs && !AnotherProgramOnTop(current.display))
        return G_SOURCE_CONTINUE;
    current.pending = false;
    current.settle = 0;
    Report();
    return G_SOURCE_REMOVE;
}
catch (...)
{
    Current().settle = 0;
    return G_SOURCE_REMOVE;
}

void RawPresses::Report()
{
    // The listener may stop or replace itself: it runs from a copy.
    const Listener listener = Current().listener;
    if (listener)
        listener();
}

GdkFilterReturn RawPresses::Filter(GdkXEvent* native, GdkEvent*, gpointer) noexcept
try
{
    auto* event = static_cast<XEvent*>(native);
    Listening& current = Current();
    if (current.display == nullptr)
        return GDK_FILTER_CONTINUE;
    if (current.pending && IsOwnPress(*event, current.opcode, current.time))
        current.ours = true;
    else if (event->type == GenericEvent && event->xcookie.extension == current.opcode &&
             event->xcookie.evtype == XI_RawButtonPress)
    {
        if (const Time time = RawPressTime(event->xcookie.display, event->xcookie))
            Pressed(time);
    }
    return GDK_FILTER_CONTINUE; // GDK makes nothing of a raw event and frees what it fetched
}
catch (...)
{
    return GDK_FILTER_CONTINUE;
}
} // namespace platform
