#pragma once
// Which window the X server shows top-most at a screen point, from the stacking order of the
// root window's children (a window manager's frames among them). A press goes to that window,
// whoever made it, so this is how the platform tells its own window from another program's
// lying over it: its own list of windows knows only its own.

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
};
} // namespace platform
