// Visibility, placement, window state and the default window procedure.
#include "platform/WinError.h"
#include "platform/Window.h"
#include "platform/messages/PaintHook.h"
#include "platform/messages/WindowTable.h"

using namespace platform;

namespace
{
WindowTable& Table()
{
    return WindowTable::Instance();
}

// True only when every bit in bits is set; a handle the table does not know leaves has false, so
// IsIconic and IsZoomed answer FALSE for it.
bool HasStyle(HWND hwnd, DWORD bits)
{
    bool has = false;
    Table().Read(hwnd, [&](const WindowRecord& r) { has = (r.style & bits) == bits; });
    return has;
}

// The style bits a show command leaves; minimised and maximised exclude each other.
DWORD StyleAfterShow(DWORD style, int command)
{
    // Any command not listed only adds WS_VISIBLE and keeps the minimised or maximised bit, and
    // SW_HIDE keeps them too, so a hidden minimised window shows again minimised. Example:
    // SW_SHOWMAXIMIZED on a minimised window sets WS_VISIBLE and WS_MAXIMIZE and clears
    // WS_MINIMIZE.
    switch (command)
    {
    case SW_HIDE:
        return style & ~WS_VISIBLE;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        return (style | WS_VISIBLE | WS_MINIMIZE) & ~WS_MAXIMIZE;
    case SW_SHOWMAXIMIZED:
        return (style | WS_VISIBLE | WS_MAXIMIZE) & ~WS_MINIMIZE;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        return (style | WS_VISIBLE) & ~(WS_MINIMIZE | WS_MAXIMIZE);
    default:
        return style | WS_VISIBLE;
    }
}

// Minimised is tested first, so it wins if both bits are set.
WPARAM SizeKind(DWORD style)
{
    if ((style & WS_MINIMIZE) != 0)
        return SIZE_MINIMIZED;
    return (style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// Width goes in the low word and height in the high word, as WM_SIZE expects; {10, 20, 110, 70}
// packs width 100 and height 50.
LPARAM SizeOf(const RECT& rect)
{
    return MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top);
}

// The table lock must be held, since this uses FindLocked. For each WS_CHILD link it adds the
// parent's left and top, stopping at a top-level window or a parent the table lacks. Example: a
// child at {5, 5, 15, 15} in a top-level parent whose rect starts at (100, 200) gives {105, 205,
// 115, 215}.
RECT ScreenRectLocked(const WindowRecord& record)
{
    RECT rect = record.rect;
    for (const WindowRecord* r = &record; (r->style & WS_CHILD) != 0;)
    {
        r = Table().FindLocked(r->parent);
        if (r == nullptr)
            break;
        rect.left += r->rect.left;
        rect.right += r->rect.left;
        rect.top += r->rect.top;
        rect.bottom += r->rect.top;
    }
    return rect;
}

// HWND_TOPMOST and HWND_NOTOPMOST set or clear the topmost flag; any other insertAfter leaves it.
// Every call takes a new stamp, and AboveLocked puts the larger stamp on top, so HWND_BOTTOM
// negates it to sort under positive stamps.
void Restack(WindowRecord& r, HWND insertAfter)
{
    if (insertAfter == HWND_TOPMOST)
        r.exStyle |= WS_EX_TOPMOST;
    else if (insertAfter == HWND_NOTOPMOST)
        r.exStyle &= ~WS_EX_TOPMOST;
    const long long stamp = Table().NextZStamp();
    r.zStamp = insertAfter == HWND_BOTTOM ? -stamp : stamp;
}

// Filled under the write lock so that SetWindowPos can choose its backend calls and messages after
// the lock is released.
struct PlacementChange
{
    RECT before{};
    RECT after{};
    DWORD styleBefore = 0;
    DWORD styleAfter = 0;
    bool restacked = false;
};

// A move keeps the size and a resize keeps the new top-left corner, clamping negative sizes to
// zero. Example: rect {0, 0, 100, 50}, x 10, y 20, cx -5, cy 30 gives {10, 20, 110, 70} after the
// move, then {10, 20, 10, 50}.
void ApplyPlacement(WindowRecord& r, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                    PlacementChange& change)
{
    change.before = r.rect;
    change.styleBefore = r.style;
    if ((flags & SWP_NOMOVE) == 0)
        r.rect = RECT{x, y, x + (r.rect.right - r.rect.left), y + (r.rect.bottom - r.rect.top)};
    if ((flags & SWP_NOSIZE) == 0)
        r.rect = RECT{r.rect.left, r.rect.top, r.rect.left + std::max(cx, 0), r.rect.top + std::max(cy, 0)};
    if ((flags & SWP_NOZORDER) == 0)
        Restack(r, insertAfter);
    if ((flags & SWP_SHOWWINDOW) != 0)
        r.style |= WS_VISIBLE;
    if ((flags & SWP_HIDEWINDOW) != 0)
        r.style &= ~WS_VISIBLE;
    change.after = r.rect;
    change.styleAfter = r.style;
    change.restacked = (flags & SWP_NOZORDER) == 0;
}

// The low four bits of a system command are masked off before matching, as Windows reserves them.
// Handled commands go back through WM_CLOSE or ShowWindow so the window's own handlers see them;
// other commands are ignored and the result is always 0.
LRESULT SysCommand(HWND hwnd, WPARAM command)
{
    switch (command & 0xFFF0)
    {
    case SC_CLOSE:
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        break;
    default:
        break;
    }
    return 0;
}

// The SWP_NOCLIENTMOVE and SWP_NOCLIENTSIZE bits that SetWindowPos adds hold back WM_MOVE or
// WM_SIZE when nothing moved or resized. The position is the record's own, parent-relative for a
// child, and the size is the whole window, which GetClientRect also reports as the client area.
void SendMoveAndSize(HWND hwnd, const WINDOWPOS& pos)
{
    DWORD style = 0;
    Table().Read(hwnd, [&](const WindowRecord& r) { style = r.style; });
    if ((pos.flags & SWP_NOCLIENTMOVE) == 0)
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(pos.x, pos.y));
    if ((pos.flags & SWP_NOCLIENTSIZE) == 0)
        SendMessageW(hwnd, WM_SIZE, SizeKind(style), MAKELPARAM(pos.cx, pos.cy));
}
} // namespace

// State is read under the table lock, but messages go out without it, since their handlers may
// call back into the table. The write replaces only the visible, minimised and maximised bits, so
// other style bits a WM_SHOWWINDOW handler changed survive. An unknown handle returns FALSE with
// no message.
BOOL ShowWindow(HWND hwnd, int command)
{
    DWORD before = 0;
    DWORD after = 0;
    RECT rect{};
    if (!Table().Read(hwnd, [&](const WindowRecord& r) {
            before = r.style;
            after = StyleAfterShow(r.style, command);
            rect = r.rect;
        }))
        return FALSE;
    const bool wasVisible = (before & WS_VISIBLE) != 0;
    // Applied after WM_SHOWWINDOW so that its handler still sees the old state, as on Windows.
    if (wasVisible != ((after & WS_VISIBLE) != 0))
        SendMessageW(hwnd, WM_SHOWWINDOW, wasVisible ? FALSE : TRUE, 0);
    Table().Write(hwnd, [&](WindowRecord& r) {
        r.style = (r.style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE)) |
                  (after & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE));
    });
    GetWindowBackend().Show(hwnd, command);
    if (!wasVisible && (after & WS_VISIBLE) != 0)
        InvalidateWindowPaint(hwnd);
    // WM_SIZE goes out only when the size kind changes, for example SIZE_MINIMIZED to
    // SIZE_RESTORED on SW_RESTORE, and carries the size read before the change.
    if (SizeKind(before) != SizeKind(after))
        SendMessageW(hwnd, WM_SIZE, SizeKind(after), SizeOf(rect));
    return wasVisible ? TRUE : FALSE;
}

// The shared lock is held for the whole walk because FindLocked needs it. A window counts as
// visible only when it and every parent up to the first top-level window carry WS_VISIBLE; a
// broken parent link or an unknown handle gives FALSE.
BOOL IsWindowVisible(HWND hwnd)
{
    std::shared_lock lock(Table().Lock());
    const WindowRecord* r = Table().FindLocked(hwnd);
    for (; r != nullptr; r = (r->style & WS_CHILD) != 0 ? Table().FindLocked(r->parent) : nullptr)
    {
        if ((r->style & WS_VISIBLE) == 0)
            return FALSE;
        if ((r->style & WS_CHILD) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    return HasStyle(hwnd, WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    return HasStyle(hwnd, WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    bool wasDisabled = false;
    bool changed = false;
    // changed is true when enabling a disabled window or disabling an enabled one. WM_ENABLE is
    // sent after the write, outside the lock; the result is the old disabled state, so an unknown
    // handle gives FALSE with no message.
    Table().Write(hwnd, [&](WindowRecord& r) {
        wasDisabled = (r.style & WS_DISABLED) != 0;
        r.style = enable ? (r.style & ~WS_DISABLED) : (r.style | WS_DISABLED);
        changed = wasDisabled == (enable != FALSE);
    });
    if (changed)
        SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    // Starts as disabled so that an unknown handle reads as not enabled.
    bool disabled = true;
    Table().Read(hwnd, [&](const WindowRecord& r) { disabled = (r.style & WS_DISABLED) != 0; });
    return disabled ? FALSE : TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (rect == nullptr)
        return FALSE;
    return Table().Read(hwnd, [&](const WindowRecord& r) { *rect = ScreenRectLocked(r); }) ? TRUE : FALSE;
}

namespace
{
// Half-open: the right and bottom edges lie outside, so {0, 0, 10, 10} holds (9, 9) but not (10,
// 0).
bool Contains(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Climbs through window's owner, that owner's owner and so on, ending at a window with no owner or
// an owner missing from the table; the lock must be held.
bool OwnedBy(const WindowRecord& window, HWND owner)
{
    for (const WindowRecord* r = &window; r != nullptr && r->owner != nullptr;
         r = Table().FindLocked(r->owner))
    {
        if (r->owner == owner)
            return true;
    }
    return false;
}

// Whether top-level window a stands above b.
bool AboveLocked(const WindowRecord& a, const WindowRecord& b)
{
    // Topmost windows sort above all others; within one band the larger stamp wins, and on equal
    // stamps a window owned by b, directly or through its owners, stands above it.
    const bool aTop = (a.exStyle & WS_EX_TOPMOST) != 0;
    const bool bTop = (b.exStyle & WS_EX_TOPMOST) != 0;
    if (aTop != bTop)
        return aTop;
    if (a.zStamp != b.zStamp)
        return a.zStamp > b.zStamp;
    return OwnedBy(a, b.hwnd);
}

bool ShownAt(const WindowRecord& r, POINT point)
{
    // Only the window's own WS_VISIBLE counts, not its parents', and a window being destroyed is
    // never hit.
    return (r.style & WS_VISIBLE) != 0 && !r.destroying && Contains(ScreenRectLocked(r), point);
}

// The top-level window on top at the point among the process's own.
const WindowRecord* TopLevelLocked(POINT point)
{
    // The list holds only windows without WS_CHILD. When neither of two shown windows is above the
    // other, the one met first stays.
    const WindowRecord* top = nullptr;
    for (const HWND hwnd :
         Table().WindowsLocked([](const WindowRecord& r) { return (r.style & WS_CHILD) == 0; }))
    {
        const WindowRecord* r = Table().FindLocked(hwnd);
        if (r != nullptr && ShownAt(*r, point) && (top == nullptr || AboveLocked(*r, *top)))
            top = r;
    }
    return top;
}
} // namespace

HWND WindowFromPoint(POINT point)
{
    // Asked before the lock: the display's answer comes from its own server.
    HWND shown = nullptr;
    // When the backend answers, its window is used even if null, meaning nothing of ours is there;
    // only when it cannot answer is the process's own stacking consulted.
    const bool displayed = platform::GetWindowBackend().TopLevelAt(point, shown);
    std::shared_lock lock(Table().Lock());
    const WindowRecord* top =
        displayed ? (shown != nullptr ? Table().FindLocked(shown) : nullptr) : TopLevelLocked(point);
    // The candidate is checked again against the table, so a window hidden, being destroyed or not
    // covering the point gives no hit.
    if (top != nullptr && !ShownAt(*top, point))
        top = nullptr;
    // Down through the children there; a later child lies over an earlier one.
    for (const WindowRecord* r = top; r != nullptr;)
    {
        // Each level keeps the last matching child in the list and the deepest window reached is
        // returned. Example: children A then B both covering the point picks B, then B's children
        // are searched.
        const WindowRecord* next = nullptr;
        for (const HWND child : r->children)
        {
            const WindowRecord* c = Table().FindLocked(child);
            if (c != nullptr && ShownAt(*c, point))
                next = c;
        }
        if (next == nullptr)
            return r->hwnd;
        r = next;
    }
    return nullptr;
}

// The client area is the whole window with its origin at zero: a rect {10, 20, 110, 70} gives {0,
// 0, 100, 50}.
BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    if (rect == nullptr)
        return FALSE;
    return Table().Read(hwnd,
                        [&](const WindowRecord& r) {
                            *rect = RECT{0, 0, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top};
                        })
               ? TRUE
               : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // The z-order never changes; SWP_NOREDRAW reaches handlers only through the WINDOWPOS flags.
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(hwnd, nullptr, x, y, width, height, flags);
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // All changes happen in one write under the lock; backend calls, invalidation and
    // WM_WINDOWPOSCHANGED follow after it. An unknown handle returns FALSE with nothing sent. When
    // nothing changed, such as SWP_NOMOVE and SWP_NOZORDER with the same size, no message goes out
    // yet the result is TRUE.
    PlacementChange change;
    RECT screen{};
    if (!Table().Write(hwnd, [&](WindowRecord& r) {
            ApplyPlacement(r, insertAfter, x, y, cx, cy, flags, change);
            screen = ScreenRectLocked(r);
        }))
        return FALSE;
    const bool moved = change.before.left != change.after.left || change.before.top != change.after.top;
    const bool sized = SizeOf(change.before) != SizeOf(change.after);
    const bool shown = ((change.styleBefore ^ change.styleAfter) & WS_VISIBLE) != 0;
    auto& backend = GetWindowBackend();
    if (moved || sized)
        backend.Move(hwnd, screen);
    if (change.restacked)
        backend.Restack(hwnd, insertAfter);
    if (shown)
        backend.Show(hwnd, (change.styleAfter & WS_VISIBLE) != 0 ? SW_SHOWNA : SW_HIDE);
    // A window shown or resized is painted whole, as on Windows.
    if (sized || (shown && (change.styleAfter & WS_VISIBLE) != 0))
        InvalidateWindowPaint(hwnd);
    if (moved || sized || shown || change.restacked)
    {
        // These coordinates are the record's own, parent-relative for a child, while the backend
        // was given screen coordinates.
        WINDOWPOS pos{hwnd,
                      insertAfter,
                      change.after.left,
                      change.after.top,
                      change.after.right - change.after.left,
                      change.after.bottom - change.after.top,
                      flags | (moved ? 0 : SWP_NOCLIENTMOVE) | (sized ? 0 : SWP_NOCLIENTSIZE)};
        SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    }
    return TRUE;
}

// WM_NCCREATE answering TRUE lets creation go on, and every hit test lands in the client area.
// WM_CLOSE destroys the window and WM_WINDOWPOSCHANGED becomes WM_MOVE and WM_SIZE; text messages
// go to the window text functions, anything else returns 0.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_NCCREATE:
    case WM_NCACTIVATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        return SysCommand(hwnd, wParam);
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_WINDOWPOSCHANGED:
        if (lParam != 0)
            SendMoveAndSize(hwnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_SETTEXT:
        return SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
        return GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLengthW(hwnd);
    case WM_PAINT:
        ValidateWindowPaint(hwnd); // unpainted, but no longer due: no WM_PAINT storm
        return 0;
    default:
        return 0;
    }
}
