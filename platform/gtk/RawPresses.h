#pragma once
// Presses of the pointer's buttons that land on no window of this process: another program's,
// the desktop's. They are learnt from XInput2 raw events selected on the root window, which
// neither take nor redirect the press: the X server still delivers it to the window under the
// pointer, and every client that asked hears of it besides. So a window learns of a press on
// another program's window without a pointer grab, which would have used that press up.
//
// A raw press carries no window. It was ours when one of our windows gets a press of the same
// server time; one comes at once, or later where a window manager holds presses on our windows
// until it has seen them (a passive grab it replays). So a raw press is reported once the
// events it brought are read and none of them is ours, at once when the display shows another
// program's window on top at the pointer, else after a bounded wait for a press held back.
// One listener at a time, on the UI thread; the wheel's buttons are not presses.

#include "platform/WinTypes.h"

#include <gdk/gdk.h>

#include <functional>

namespace platform
{
class RawPresses
{
public:
    using Listener = std::function<void()>;

    // From now on the listener hears of every press elsewhere, until Stop or the next Listen.
    // False, and nothing heard, where the display is not X or its XInput is older than 2.1
    // (whose raw events go to a grabbing client only).
    static bool Listen(GdkDisplay* display, Listener listener);
    static void Stop();

private:
    static GdkFilterReturn Filter(GdkXEvent* native, GdkEvent*, gpointer) noexcept;
    static gboolean Settle(gpointer) noexcept;
    static void Select(GdkDisplay* display, bool presses);
    static void Pressed(unsigned long time);
    static void Report();
};
} // namespace platform
