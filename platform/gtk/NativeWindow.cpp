/*
 * Ties one top-level HWND to an undecorated GtkWindow. Calls from the core (Show, Move, Restack,
 * Restyle, Invalidate) are applied to the widget. GTK's signals come back through static handlers
 * that recover the object from their user data, and they turn draws, configures, state changes,
 * focus and close requests into messages or SetWindowPos and ShowWindow calls on the HWND. Changes
 * made on the display's behalf run inside FromDisplay, during which Show and Move return at once.
 * Move keeps the geometry it asked and the sizes it replaced, so IsStaleEcho can drop configure
 * events that only repeat an older request.
 */
#include "platform/gtk/NativeWindow.h"

#include "platform/Gdi.h"
#include "platform/Utf.h"
#include "platform/gtk/GtkBackend.h"

#include <algorithm>

namespace platform
{
namespace
{
// Bounds m_replaced: once 16 sizes are held, further replaced sizes are not recorded, so a late
// echo of one of them counts as a change the display made.
constexpr size_t kMaxReplaced = 16;

// The commands after which Show leaves the window iconified.
bool Minimizes(int command)
{
    return command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE ||
           command == SW_FORCEMINIMIZE;
}

// Commands that take focus; any command not listed here, such as SW_SHOWMINIMIZED, shows the
// window without presenting it.
bool Activates(int command)
{
    return command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
           command == SW_SHOWMAXIMIZED || command == SW_SHOWDEFAULT;
}
} // namespace

// g_object_ref_sink makes the new toplevel's floating reference m_widget's own, so the object
// outlives gtk_widget_destroy until m_widget is reset. A visual given marks the window m_rgba,
// which makes Draw clear to transparent first.
NativeWindow::NativeWindow(GtkBackend& display, HWND hwnd, GdkVisual* visual)
    : m_display(display), m_hwnd(hwnd),
      m_widget(GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL)))), m_rgba(visual != nullptr),
      m_pointer(*this), m_keyboard(hwnd), m_grab(hwnd)
{
    if (visual != nullptr)
        gtk_widget_set_visual(m_widget.get(), visual);
    // GTK paints no background of its own; what shows comes from WM_PAINT in Draw.
    gtk_widget_set_app_paintable(m_widget.get(), TRUE);
    gtk_window_set_decorated(GTK_WINDOW(m_widget.get()), FALSE);
    gtk_widget_set_can_focus(m_widget.get(), TRUE);
    // Every handler is connected with this as its data, so Detach can remove them all in one call.
    g_signal_connect(m_widget.get(), "draw", G_CALLBACK(&NativeWindow::OnDraw), this);
    g_signal_connect(m_widget.get(), "configure-event", G_CALLBACK(&NativeWindow::OnConfigure), this);
    g_signal_connect(m_widget.get(), "window-state-event", G_CALLBACK(&NativeWindow::OnWindowState), this);
    g_signal_connect(m_widget.get(), "delete-event", G_CALLBACK(&NativeWindow::OnDelete), this);
    g_signal_connect(m_widget.get(), "focus-in-event", G_CALLBACK(&NativeWindow::OnFocusIn), this);
    g_signal_connect(m_widget.get(), "focus-out-event", G_CALLBACK(&NativeWindow::OnFocusOut), this);
    g_signal_connect(m_widget.get(), "realize", G_CALLBACK(&NativeWindow::OnRealize), this);
    // The input helpers connect with their own addresses as data, which Detach disconnects
    // separately.
    m_pointer.Connect(m_widget.get());
    m_keyboard.Connect(m_widget.get());
    m_grab.Connect(m_widget.get());
    // Styles come before Move, so m_resizable is already set when Move applies size hints.
    ApplyStyles();
    // Zero-initialized, so an empty or failed read gives an empty title.
    WCHAR title[256] = {};
    GetWindowTextW(hwnd, title, 256);
    SetTitle(title);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    // Move also records this rectangle as m_requested, so the first configure event is checked
    // against it.
    Move(rect);
}

NativeWindow::~NativeWindow()
{
    // Handlers go first, so destroying the widget sends no event into an object being torn down.
    Detach();
    gtk_widget_destroy(m_widget.get());
    // Freed before the pointer and keyboard handlers it was made with go.
    m_widget.reset();
}

void NativeWindow::Detach()
{
    // No event of the dying widget may reach a window procedure.
    g_signal_handlers_disconnect_by_data(m_widget.get(), this);
    g_signal_handlers_disconnect_by_data(m_widget.get(), &m_pointer);
    g_signal_handlers_disconnect_by_data(m_widget.get(), &m_keyboard);
    g_signal_handlers_disconnect_by_data(m_widget.get(), &m_grab);
    // Hidden at once, though the widget itself is freed only later.
    gtk_widget_hide(m_widget.get());
}

// Turns style bits into window-manager hints. Example: WS_EX_TOOLWINDOW without WS_EX_APPWINDOW
// gives a utility window left off the taskbar and pager; with WS_EX_APPWINDOW also set, the window
// stays normal.
void NativeWindow::ApplyStyles()
{
    const auto style = static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_EXSTYLE));
    GtkWindow* window = Window();
    const bool tool = (exStyle & WS_EX_TOOLWINDOW) != 0 && (exStyle & WS_EX_APPWINDOW) == 0;
    gtk_window_set_skip_taskbar_hint(window, tool ? TRUE : FALSE);
    gtk_window_set_skip_pager_hint(window, tool ? TRUE : FALSE);
    gtk_window_set_type_hint(window, tool ? GDK_WINDOW_TYPE_HINT_UTILITY : GDK_WINDOW_TYPE_HINT_NORMAL);
    gtk_window_set_keep_above(window, (exStyle & WS_EX_TOPMOST) != 0 ? TRUE : FALSE);
    gtk_window_set_accept_focus(window, (exStyle & WS_EX_NOACTIVATE) != 0 ? FALSE : TRUE);
    m_resizable = (style & WS_THICKFRAME) != 0;
    // The owner becomes the transient parent only when the backend finds it as a root; otherwise
    // the current transient parent is left unchanged.
    const HWND owner = GetWindow(m_hwnd, GW_OWNER);
    if (NativeWindow* ownerWindow = owner != nullptr ? m_display.FindRoot(owner) : nullptr)
        gtk_window_set_transient_for(window, ownerWindow->Window());
}

// Resizable windows drop the fixed-size hints with an empty mask; others are pinned to their
// current size, at least 1x1.
void NativeWindow::Restyle()
{
    ApplyStyles();
    if (m_resizable)
    {
        gtk_window_set_geometry_hints(Window(), nullptr, nullptr, static_cast<GdkWindowHints>(0));
        return;
    }
    RECT rect{};
    GetWindowRect(m_hwnd, &rect);
    ApplySizeHints(std::max<int>(rect.right - rect.left, 1), std::max<int>(rect.bottom - rect.top, 1));
}

void NativeWindow::ApplySizeHints(int width, int height)
{
    // GTK keeps resizable windows resizable by code; the user is kept out through the hints.
    if (m_resizable)
        return;
    // Equal minimum and maximum lock the size: a 300x200 window gets min = max = 300x200.
    GdkGeometry hints{};
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    gtk_window_set_geometry_hints(Window(), nullptr, &hints,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

// A counter rather than a flag, so a change made inside another keeps the guard until the
// outermost one returns.
template <class Change> void NativeWindow::FromDisplay(Change&& change)
{
    ++m_fromDisplay;
    change();
    --m_fromDisplay;
}

void NativeWindow::Show(int command)
{
    // The command only echoes a state the display reported through StateChanged.
    if (m_fromDisplay > 0)
        return;
    GtkWindow* window = Window();
    if (command == SW_HIDE)
    {
        gtk_widget_hide(m_widget.get());
        return;
    }
    // Must be set before the show, because it acts when the window is mapped.
    gtk_window_set_focus_on_map(window, Activates(command) ? TRUE : FALSE);
    gtk_widget_show(m_widget.get());
    // Minimizing commands show and then iconify, skipping the maximize and activation steps.
    if (Minimizes(command))
    {
        gtk_window_iconify(window);
        return;
    }
    // SW_SHOW and SW_SHOWDEFAULT deiconify but leave the maximized state as it is.
    gtk_window_deiconify(window);
    if (command == SW_SHOWMAXIMIZED)
        gtk_window_maximize(window);
    else if (command == SW_RESTORE || command == SW_SHOWNORMAL)
        gtk_window_unmaximize(window);
    if (Activates(command))
        Present();
}

void NativeWindow::Move(const RECT& rect)
{
    // The core is repeating the geometry Configured just reported.
    if (m_fromDisplay > 0)
        return;
    // Sizes clamp to 1, since GTK takes no zero size; an empty or inverted rect becomes 1x1 at its
    // top left.
    const int width = std::max<int>(rect.right - rect.left, 1);
    const int height = std::max<int>(rect.bottom - rect.top, 1);
    ApplySizeHints(width, height);
    // An unconfirmed request is being replaced, and its size is kept so that a late configure
    // event carrying it is recognised as stale.
    if (m_requested && m_replaced.size() < kMaxReplaced)
        m_replaced.push_back(
            SIZE{m_requested->right - m_requested->left, m_requested->bottom - m_requested->top});
    m_requested = RECT{rect.left, rect.top, rect.left + width, rect.top + height};
    gtk_window_move(Window(), rect.left, rect.top);
    gtk_window_resize(Window(), width, height);
}

// HWND_TOPMOST and HWND_NOTOPMOST toggle keep-above and present. HWND_BOTTOM lowers, and any other
// value raises. Before realization only the topmost cases take effect.
void NativeWindow::Restack(HWND insertAfter)
{
    GdkWindow* gdk = Gdk();
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
    {
        gtk_window_set_keep_above(Window(), insertAfter == HWND_TOPMOST ? TRUE : FALSE);
        Present();
    }
    else if (gdk != nullptr && insertAfter == HWND_BOTTOM)
        gdk_window_lower(gdk);
    else if (gdk != nullptr)
        gdk_window_raise(gdk);
}

void NativeWindow::Present()
{
    // Presenting also shows a window, so a hidden one is left alone; the current event's time lets
    // the window manager judge the request.
    if (gtk_widget_get_visible(m_widget.get()))
        gtk_window_present_with_time(Window(), gtk_get_current_event_time());
}

void NativeWindow::SetTitle(const std::wstring& title)
{
    gtk_window_set_title(Window(), ToDisplayUtf8(title).c_str());
}

void NativeWindow::Invalidate(const RECT* rect)
{
    // During a draw the damaged area is already being painted.
    if (m_drawContext != nullptr)
        return;
    // A null rect redraws everything; an empty or inverted rect is ignored.
    if (rect == nullptr)
        gtk_widget_queue_draw(m_widget.get());
    else if (rect->right > rect->left && rect->bottom > rect->top)
        gtk_widget_queue_draw_area(m_widget.get(), rect->left, rect->top, rect->right - rect->left,
                                   rect->bottom - rect->top);
}

void NativeWindow::SetOpacity(double opacity)
{
    gtk_widget_set_opacity(m_widget.get(), opacity);
}

void NativeWindow::SetIcon(GdkPixbuf* icon)
{
    gtk_window_set_icon(Window(), icon);
}

void NativeWindow::SetCursor(GdkCursor* cursor)
{
    if (GdkWindow* gdk = Gdk())
        gdk_window_set_cursor(gdk, cursor);
}

// Prefers the GdkWindow's origin, where the display really put the window, and falls back to the
// HWND's rectangle before realization. Example: root point (500.7, 300.2) with origin (100, 50)
// gives (400, 250), because the fraction is truncated.
POINT NativeWindow::ClientPoint(double xRoot, double yRoot) const
{
    int x = 0;
    int y = 0;
    if (GdkWindow* gdk = Gdk())
        gdk_window_get_origin(gdk, &x, &y);
    else
    {
        RECT rect{};
        GetWindowRect(m_hwnd, &rect);
        x = rect.left;
        y = rect.top;
    }
    return POINT{static_cast<LONG>(xRoot) - x, static_cast<LONG>(yRoot) - y};
}

void NativeWindow::Draw(cairo_t* cr)
{
    if (m_rgba)
    {
        // Translucent windows start from nothing, so that shadows keep their alpha.
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    GdkRectangle area{};
    // An empty clip leaves nothing to paint.
    if (!gdk_cairo_get_clip_rectangle(cr, &area))
        return;
    const RECT damaged{area.x, area.y, area.x + area.width, area.y + area.height};
    // Set before WM_PAINT, so paint code can fetch the context through DrawContext and Invalidate
    // ignores requests made while painting.
    m_drawContext = cr;
    // The HWND's update region then covers GTK's clip, so its paint handler is asked for that
    // area.
    InvalidateRect(m_hwnd, &damaged, FALSE);
    SendMessageW(m_hwnd, WM_PAINT, 0, 0);
    // A procedure that did not paint must not be asked again for what GTK has drawn.
    ValidateRect(m_hwnd, &damaged);
    m_drawContext = nullptr;
}

// Only sizes are compared. Example: Move asks 400x300, then 500x300 before any configure, so
// m_replaced holds 400x300. A 400x300 event is then stale and the wait goes on; a 500x300 event,
// or any other size, clears both.
bool NativeWindow::IsStaleEcho(const GdkEventConfigure& event)
{
    if (!m_requested)
        return false;
    const RECT& asked = *m_requested;
    const bool sizeAsked =
        event.width == asked.right - asked.left && event.height == asked.bottom - asked.top;
    const bool stale = !sizeAsked && std::any_of(m_replaced.begin(), m_replaced.end(), [&](const SIZE& size) {
        return size.cx == event.width && size.cy == event.height;
    });
    // The request was met, or the display made a change of its own: nothing is awaited now.
    if (!stale)
    {
        m_requested.reset();
        m_replaced.clear();
    }
    return stale;
}

void NativeWindow::Configured(const GdkEventConfigure& event)
{
    // Taking an echo for the display's word would size the window back for a moment, and a
    // layout made meanwhile would not match what the screen shows.
    if (IsStaleEcho(event))
        return;
    // An event that matches the HWND's rectangle needs no SetWindowPos.
    RECT now{};
    GetWindowRect(m_hwnd, &now);
    if (now.left == event.x && now.top == event.y && now.right - now.left == event.width &&
        now.bottom - now.top == event.height)
        return;
    // Inside FromDisplay, a Move or Show reaching this window returns at once, so the widget is
    // not asked again for the geometry it just reported.
    FromDisplay([&] {
        SetWindowPos(m_hwnd, nullptr, event.x, event.y, event.width, event.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

void NativeWindow::StateChanged(const GdkEventWindowState& event)
{
    const bool iconic = (event.new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    const bool zoomed = (event.new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    // Nothing to do when the HWND already has both states.
    if (iconic == (IsIconic(m_hwnd) != FALSE) && zoomed == (IsZoomed(m_hwnd) != FALSE))
        return;
    // Iconified wins over maximized: an event with both set gives SW_SHOWMINNOACTIVE, which
    // minimizes without activating.
    const int command = iconic ? SW_SHOWMINNOACTIVE : zoomed ? SW_SHOWMAXIMIZED : SW_RESTORE;
    FromDisplay([&] { ShowWindow(m_hwnd, command); });
}

void NativeWindow::Focused(bool in)
{
    // The keyboard helper hears first; then the window gets its messages synchronously: non-client
    // activation, activation, then focus.
    m_keyboard.Focused(in);
    if (in)
    {
        SendMessageW(m_hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(m_hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
        SendMessageW(m_hwnd, WM_SETFOCUS, 0, 0);
    }
    else
    {
        SendMessageW(m_hwnd, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(m_hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        SendMessageW(m_hwnd, WM_KILLFOCUS, 0, 0);
    }
}

gboolean NativeWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) noexcept
try
{
    static_cast<NativeWindow*>(self)->Draw(cr);
    // TRUE ends GTK's handling of the draw, because the window procedure has painted; the catch
    // answers the same.
    return TRUE;
}
catch (...)
{
    return TRUE;
}

gboolean NativeWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self) noexcept
try
{
    auto* window = static_cast<NativeWindow*>(self);
    // Whoever moved the window, the candidate list of a composition moves with it.
    window->m_keyboard.Moved();
    window->Configured(*event);
    // FALSE lets GTK go on with its own handling of the configure.
    return FALSE;
}
catch (...)
{
    return FALSE;
}

gboolean NativeWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) noexcept
try
{
    static_cast<NativeWindow*>(self)->StateChanged(*event);
    return FALSE;
}
catch (...)
{
    return FALSE;
}

gboolean NativeWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) noexcept
try
{
    // The procedure decides whether the window goes; GTK never destroys it on its own.
    PostMessageW(static_cast<NativeWindow*>(self)->m_hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}
catch (...)
{
    return TRUE;
}

gboolean NativeWindow::OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self) noexcept
try
{
    static_cast<NativeWindow*>(self)->Focused(true);
    return FALSE;
}
catch (...)
{
    return FALSE;
}

gboolean NativeWindow::OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self) noexcept
try
{
    static_cast<NativeWindow*>(self)->Focused(false);
    return FALSE;
}
catch (...)
{
    return FALSE;
}

void NativeWindow::OnRealize(GtkWidget* widget, gpointer self) noexcept
try
{
    // The keyboard helper needs the GdkWindow, which exists only once the widget is realized.
    static_cast<NativeWindow*>(self)->m_keyboard.Realized(gtk_widget_get_window(widget));
}
catch (...)
{
}
} // namespace platform
