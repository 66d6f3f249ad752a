#include "platform/gtk/DisplayStacking.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace platform
{
namespace
{
// A frame holds the client window one or two levels down (a reparenting window manager).
constexpr int kFrameDepth = 2;

struct Children
{
    Window* list = nullptr;
    unsigned int count = 0;

    Children(Display* display, Window parent)
    {
        Window root = None;
        Window up = None;
        if (XQueryTree(display, parent, &root, &up, &list, &count) == 0)
            count = 0;
    }
    ~Children()
    {
        if (list != nullptr)
            XFree(list);
    }
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;
};

bool ShownAt(Display* display, Window window, POINT point, bool rootRelative)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable ||
        attributes.c_class != InputOutput)
        return false;
    if (!rootRelative)
        return true;
    const int outer = 2 * attributes.border_width;
    return point.x >= attributes.x && point.x < attributes.x + attributes.width + outer &&
           point.y >= attributes.y && point.y < attributes.y + attributes.height + outer;
}

// The top-most child of the root shown at the point (children come bottom first).
Window TopChildAt(Display* display, POINT point)
{
    const Children children(display, DefaultRootWindow(display));
    for (unsigned int i = children.count; i-- > 0;)
    {
        if (ShownAt(display, children.list[i], point, true))
            return children.list[i];
    }
    return None;
}

// Our top-level GdkWindow that is window or lies in it (its frame), or nullptr.
GdkWindow* OwnTopLevel(GdkDisplay* gdk, Display* display, Window window, int depth)
{
    if (GdkWindow* own = gdk_x11_window_lookup_for_display(gdk, window))
        return gdk_window_get_window_type(own) == GDK_WINDOW_CHILD ? nullptr : own;
    if (depth == 0)
        return nullptr;
    const Children children(display, window);
    for (unsigned int i = children.count; i-- > 0;)
    {
        if (!ShownAt(display, children.list[i], POINT{}, false))
            continue;
        if (GdkWindow* own = OwnTopLevel(gdk, display, children.list[i], depth - 1))
            return own;
    }
    return nullptr;
}
} // namespace

bool DisplayStacking::TopLevelAt(POINT point, GdkWindow*& top)
{
    GdkDisplay* gdk = gdk_display_get_default();
    if (gdk == nullptr || !GDK_IS_X11_DISPLAY(gdk))
        return false;
    Display* display = gdk_x11_display_get_xdisplay(gdk);
    // Any window may go away between two questions: its errors are answers, not faults.
    gdk_x11_display_error_trap_push(gdk);
    const Window hit = TopChildAt(display, point);
    top = hit != None ? OwnTopLevel(gdk, display, hit, kFrameDepth) : nullptr;
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return true;
}
} // namespace platform
