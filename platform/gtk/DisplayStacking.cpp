#include "platform/gtk/DisplayStacking.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace platform
{
namespace
{
// A frame holds the client window one or two levels down (a reparenting window manager).
constexpr int kFrameDepth = 2;
// How far above a focused window its top-level may lie.
constexpr int kAncestorDepth = 8;

// A window's place in the tree: its children (bottom first) and its parent (None for the root).
struct Children
{
    Window* list = nullptr;
    unsigned int count = 0;
    Window parent = None;

    Children(Display* display, Window window)
    {
        Window root = None;
        if (XQueryTree(display, window, &root, &parent, &list, &count) == 0)
            count = 0;
        if (parent == root)
            parent = None;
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

// The window manager's active window (a client window), or None when there is no manager or
// it names none.
Window ManagedActive(Display* display)
{
    const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (property == None)
        return None;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window active = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        active = *reinterpret_cast<Window*>(data);
    if (data != nullptr)
        XFree(data);
    return active;
}

// Our top-level GdkWindow that is window or holds it (GDK focuses a child of its own), or nullptr.
GdkWindow* OwnAncestor(GdkDisplay* gdk, Display* display, Window window)
{
    for (int depth = 0; window != None && depth < kAncestorDepth; ++depth)
    {
        if (GdkWindow* own = gdk_x11_window_lookup_for_display(gdk, window))
            return gdk_window_get_toplevel(own);
        window = Children(display, window).parent;
    }
    return nullptr;
}
} // namespace

bool DisplayStacking::ActiveTopLevel(GdkWindow*& active)
{
    GdkDisplay* gdk = gdk_display_get_default();
    if (gdk == nullptr || !GDK_IS_X11_DISPLAY(gdk))
        return false;
    Display* display = gdk_x11_display_get_xdisplay(gdk);
    gdk_x11_display_error_trap_push(gdk);
    Window window = ManagedActive(display);
    if (window == None)
    {
        int revert = 0;
        XGetInputFocus(display, &window, &revert);
        if (window == PointerRoot)
            window = None;
    }
    active = OwnAncestor(gdk, display, window);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return true;
}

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
