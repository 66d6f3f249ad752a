#pragma once
// What the X server says of every program's windows: which one it shows top-most at a screen
// point, from the stacking order of the root window's children (a window manager's frames among
// them), and which one is active. A press goes to the window on top, whoever made it, so this is
// how the platform tells its own window from another program's lying over it: its own list of
// windows knows only its own.

#include "platform/WinTypes.h"

#include <gdk/gdk.h>

namespace platform
{
class DisplayStacking
{
public:
    // False when the display is not an X display. Otherwise true, with top the top-level
    // GdkWindow of this process shown top-most there (inside its frame, if it has one), or
    // nullptr when another program's window, the desktop or nothing lies there. UI thread only.
    static bool TopLevelAt(POINT point, GdkWindow*& top);
    // False when the display is not an X display. Otherwise true, with active the top-level
    // GdkWindow of this process that is active (the window manager's _NET_ACTIVE_WINDOW, else
    // the input focus, which a grab does not move), or nullptr when another program's or none.
    static bool ActiveTopLevel(GdkWindow*& active);
};
} // namespace platform
