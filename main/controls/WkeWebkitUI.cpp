/*
 * Joins a DuiLib control to one engine web view. DoInit creates the view when the engine's API is
 * present, hooks its callbacks with the control as their parameter, and registers the control as a
 * message filter of its paint manager. Window messages then reach MessageHandler, which sends
 * keys, input-method messages, the context menu, the wheel and other mouse messages to the view
 * while the control is visible; it follows Shift, Ctrl and Alt itself in m_nModifiers. Paint
 * updates from the view only invalidate the control, and DoPaint then copies the view's cairo
 * image, clipped and blended by m_nAlpha. The destructor removes the filter and then destroys the
 * view.
 */
#include "main/controls/WkeWebkitUI.h"

#include "main/services/WkeApi.h"
#include "ui/AttributeTable.h"
#include "ui/PaintManagerUI.h"

#include "platform/Gdi.h"
#include "platform/Imm.h"
#include "platform/Input.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cwchar>

using namespace DuiLib;

namespace
{
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/69.0.2228.0 Safari/537.36";
// The repeat and extended-key bits of the key message's high word, kept in place.
constexpr unsigned kKeyFlagsMask = 0x4100;
// MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL | MK_MBUTTON
constexpr unsigned kMouseFlagsMask = 0x1F;

// Takes the key's high word and keeps only the masked bits; e.g. an lParam of 0x41000001 gives
// 0x4100, while 0x80000001 gives 0.
unsigned KeyFlags(LPARAM lParam)
{
    return HIWORD(static_cast<DWORD>(lParam)) & kKeyFlagsMask;
}

// Two ranges: the client-area mouse messages from move through middle double click, and the
// X-button messages.
bool IsMouseMessage(UINT msg)
{
    return (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) ||
           (msg >= WM_XBUTTONDOWN && msg <= WM_XBUTTONDBLCLK);
}

// Half-open on the right and bottom: an item 100 wide at left 0 takes x from 0 to 99, and x 100 is
// outside.
bool Inside(const RECT& rc, POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}
} // namespace

// The filter is removed only if AddMessageFilter succeeded in DoInit, and it goes before the view
// is destroyed; m_webView is then cleared.
CWkeWebkitUI::~CWkeWebkitUI()
{
    if (m_bFiltering && m_pManager != nullptr)
        m_pManager->RemoveMessageFilter(this);
    if (m_webView != nullptr)
        GetWkeApi()->wkeDestroyWebView(m_webView);
    m_webView = nullptr;
}

LPCTSTR CWkeWebkitUI::GetClass() const
{
    return L"wkeWebKit";
}

LPVOID CWkeWebkitUI::GetInterface(LPCTSTR pstrName)
{
    if (std::wcscmp(pstrName, L"wkeWebKit") == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

// The view takes the item's new width and height; e.g. rc {10, 20, 810, 620} gives 800 by 600.
// Before DoInit has made a view, only the control moves.
void CWkeWebkitUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    if (m_webView != nullptr)
        GetWkeApi()->wkeResize(m_webView, rc.right - rc.left, rc.bottom - rc.top);
}

// The view is made once: a second DoInit finds m_webView set and skips it. Each callback gets this
// as its parameter, which the static callbacks cast back. With no engine API no view is made, yet
// the control still becomes a filter, and MessageHandler then ignores every message.
void CWkeWebkitUI::DoInit()
{
    CControlUI::DoInit();
    const WkeApi* api = GetWkeApi();
    if (api != nullptr && m_webView == nullptr)
    {
        m_webView = api->wkeCreateWebView();
        api->wkeOnTitleChanged(m_webView, &OnTitleChangedCallback, this);
        api->wkeOnURLChanged(m_webView, &OnURLChangedCallback, this);
        api->wkeOnLoadingFinish(m_webView, &OnLoadingFinishCallback, this);
        api->wkeOnNavigation(m_webView, &OnNavigationCallback, this);
        api->wkeOnPaintUpdated(m_webView, &OnPaintUpdatedCallback, this);
        api->wkeOnCaretChanged(m_webView, &OnCaretChangedCallback, this);
        api->wkeSetUserAgent(m_webView, kUserAgent);
    }
    // m_bFiltering keeps the result of the add, so a repeated DoInit adds no second filter.
    if (m_pManager != nullptr && !m_bFiltering)
        m_bFiltering = m_pManager->AddMessageFilter(this);
}

void CWkeWebkitUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // The only attribute of its own is alpha, read as a decimal number by wcstol; text that is not
    // a number gives 0. Every other name falls through to CControlUI.
    static const DuiLib::AttributeSetter<CWkeWebkitUI> kSetters[] = {
        {L"alpha",
         [](CWkeWebkitUI& c, LPCTSTR v) { c.m_nAlpha = static_cast<int>(std::wcstol(v, nullptr, 10)); }},
    };
    if (!DuiLib::ApplyAttribute(kSetters, *this, pstrName, pstrValue))
        CControlUI::SetAttribute(pstrName, pstrValue);
}

void CWkeWebkitUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    // Without a view, or when the engine gives no DC for it, the control paints as a plain one.
    HDC viewDC = m_webView != nullptr ? GetWkeApi()->wkeGetViewDC(m_webView) : nullptr;
    if (viewDC == nullptr)
    {
        CControlUI::DoPaint(hDC, rcPaint);
        return;
    }
    // The image copied below is the target of the cairo context that platform::CairoOf gives for
    // the view's DC.
    cairo_surface_t* image = cairo_get_target(platform::CairoOf(viewDC));
    // Right after a resize the view's image can still be the smaller one of before.
    int imageWidth = 0;
    int imageHeight = 0;
    // A target that is not an image surface leaves both sizes 0, which empties the area below, so
    // nothing is painted.
    if (cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE)
    {
        imageWidth = cairo_image_surface_get_width(image);
        imageHeight = cairo_image_surface_get_height(image);
    }
    // The intersection of the dirty rect, the item and the image placed at the item's corner; e.g.
    // item {0,0,800,600}, a 640 by 480 image and rcPaint {100,100,900,700} give {100,100,640,480}.
    const RECT area{std::max(rcPaint.left, m_rcItem.left), std::max(rcPaint.top, m_rcItem.top),
                    std::min({rcPaint.right, m_rcItem.right, m_rcItem.left + imageWidth}),
                    std::min({rcPaint.bottom, m_rcItem.bottom, m_rcItem.top + imageHeight})};
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    cairo_t* cr = platform::CairoOf(hDC);
    // Save and restore bracket the clip and the operator, so later painting on the window's DC
    // does not keep them.
    cairo_save(cr);
    cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_clip(cr);
    cairo_set_source_surface(cr, image, m_rcItem.left, m_rcItem.top);
    // At 255 the SOURCE operator copies the image's pixels, alpha included, over what is beneath;
    // otherwise the image is blended at (m_nAlpha & 0xFF) / 255, so 128 gives about 0.50 and 256
    // gives 0.
    if (m_nAlpha == 255)
    {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    }
    else
        cairo_paint_with_alpha(cr, (m_nAlpha & 0xFF) / 255.0);
    cairo_restore(cr);
}

void CWkeWebkitUI::DoEvent(TEventUI& event)
{
    // Focus is mirrored into the view, and the base class still handles each event.
    if (m_webView != nullptr && event.Type == UIEVENT_SETFOCUS)
        GetWkeApi()->wkeSetFocus(m_webView);
    else if (m_webView != nullptr && event.Type == UIEVENT_KILLFOCUS)
    {
        GetWkeApi()->wkeKillFocus(m_webView);
        m_nModifiers = 0; // their key ups may go elsewhere now
    }
    CControlUI::DoEvent(event);
}

// Called for the paint window's messages while the control is a filter, not only for those over
// it. bHandled carries the view's answer, and the return of 1 marks a message this control looked
// at.
LRESULT CWkeWebkitUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    bHandled = false;
    if (!IsVisible() || m_webView == nullptr)
        return 0;
    const WkeApi* api = GetWkeApi();
    // Every key message updates the modifiers, with or without focus and including the WM_SYSKEY
    // messages that are not sent on to the view, so Alt pressed as a system key still sets
    // WKE_KEY_ALT for later keys.
    if (uMsg == WM_KEYDOWN || uMsg == WM_KEYUP || uMsg == WM_SYSKEYDOWN || uMsg == WM_SYSKEYUP)
        TrackModifier(static_cast<unsigned>(wParam), uMsg == WM_KEYDOWN || uMsg == WM_SYSKEYDOWN);
    switch (uMsg)
    {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
        if (!IsFocused())
            return 0;
        const auto key = static_cast<unsigned>(wParam);
        // The page gets the key's own flags together with the followed modifiers; e.g. Ctrl held
        // over a plain key gives 0 | WKE_KEY_CONTROL.
        const unsigned flags = KeyFlags(lParam) | m_nModifiers;
        if (uMsg == WM_KEYDOWN)
            bHandled = api->wkeFireKeyDownEvent(m_webView, key, flags, false);
        else if (uMsg == WM_KEYUP)
            bHandled = api->wkeFireKeyUpEvent(m_webView, key, flags, false);
        else
            bHandled = api->wkeFireKeyPressEvent(m_webView, key, flags, false);
        return 1;
    }
    // The start is answered without a focus check: the input method's windows are placed under the
    // view's caret.
    case WM_IME_STARTCOMPOSITION:
        bHandled = OnImeStartComposition();
        return 1;
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        // Updates and the end both go through OnImeComposition; for the end, composing is false
        // and an empty text is sent.
        if (!IsFocused())
            return 0;
        bHandled = OnImeComposition(uMsg == WM_IME_COMPOSITION);
        return 1;
    case WM_CONTEXTMENU:
        bHandled = OnContextMenu(lParam);
        return 1;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        bHandled = OnMouseWheel(wParam, lParam);
        return 1;
    default:
        // Mouse messages go to the view without a focus check, since OnMouseEvent decides by the
        // point; bHandled stays false, so the window still processes them.
        if (!IsMouseMessage(uMsg))
            return 0;
        OnMouseEvent(uMsg, wParam, lParam);
        return 1;
    }
}

void CWkeWebkitUI::TrackModifier(unsigned virtualKey, bool down)
{
    // The state as of the key message being handled, as the page must see it; the display's
    // state now may already be past it.
    unsigned bit = 0;
    // Keys other than Shift, Ctrl and Alt give bit 0 and leave m_nModifiers as it was.
    if (virtualKey == VK_SHIFT || virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT)
        bit = WKE_KEY_SHIFT;
    else if (virtualKey == VK_CONTROL || virtualKey == VK_LCONTROL || virtualKey == VK_RCONTROL)
        bit = WKE_KEY_CONTROL;
    else if (virtualKey == VK_MENU || virtualKey == VK_LMENU || virtualKey == VK_RMENU)
        bit = WKE_KEY_ALT;
    if (down)
        m_nModifiers |= bit;
    else
        m_nModifiers &= ~bit;
}

// The point is taken as client coordinates and compared with m_rcItem. A button press outside the
// item clears m_bFocused and nothing reaches the view. Inside, a press focuses the control and
// captures the mouse, and a release frees it. The point is made relative to the item: item corner
// (10, 20) and point (110, 70) give (100, 50). The cursor is refreshed after every event. The
// result is always false.
bool CWkeWebkitUI::OnMouseEvent(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    if (!Inside(m_rcItem, pt))
    {
        if (down)
            m_bFocused = false;
        return false;
    }
    if (down)
    {
        SetFocus();
        m_pManager->SetCapture();
    }
    else if (message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP)
        m_pManager->ReleaseCapture();
    GetWkeApi()->wkeFireMouseEvent(m_webView, message, pt.x - m_rcItem.left, pt.y - m_rcItem.top,
                                   static_cast<unsigned>(wParam) & kMouseFlagsMask);
    UpdateCursor();
    return false;
}

// Screen to the paint window's client coordinates, then to the item's; e.g. client point (300,
// 200) over an item at (100, 50) gives (200, 150).
POINT CWkeWebkitUI::ScreenToView(POINT pt) const
{
    ::ScreenToClient(m_pManager->GetPaintWindow(), &pt);
    return POINT{pt.x - m_rcItem.left, pt.y - m_rcItem.top};
}

bool CWkeWebkitUI::OnMouseWheel(WPARAM wParam, LPARAM lParam)
{
    // The wheel message's point is on the screen, unlike the other mouse messages, so it goes
    // through ScreenToView.
    const POINT pt = ScreenToView(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    // The signed high word of wParam is the delta, so 0xFF88 becomes -120; the low word keeps the
    // key and button flags.
    const int delta = static_cast<short>(HIWORD(static_cast<DWORD>(wParam)));
    return GetWkeApi()->wkeFireMouseWheelEvent(m_webView, pt.x, pt.y, delta,
                                               static_cast<unsigned>(wParam) & kMouseFlagsMask);
}

bool CWkeWebkitUI::OnContextMenu(LPARAM lParam)
{
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // A menu asked for from the keyboard has no position.
    if (pt.x != -1 && pt.y != -1)
        pt = ScreenToView(pt);
    // WM_CONTEXTMENU's wParam is a window, not key states.
    return GetWkeApi()->wkeFireContextMenuEvent(m_webView, pt.x, pt.y, 0);
}

bool CWkeWebkitUI::OnImeStartComposition()
{
    // The caret rect comes in view coordinates and is moved by the item's corner into the window's
    // client coordinates. The candidate list is placed at the caret's bottom left, with
    // CFS_EXCLUDE keeping it off the caret's rect, and the composition window at the same point;
    // e.g. item (10, 20) with caret x 5, y 30, h 16 gives (15, 66). The result is always true.
    const wkeRect caret = GetWkeApi()->wkeGetCaret(m_webView);
    const int x = m_rcItem.left + caret.x;
    const int y = m_rcItem.top + caret.y;
    HWND hwnd = m_pManager->GetPaintWindow();
    HIMC context = ::ImmGetContext(hwnd);
    CANDIDATEFORM candidate{0, CFS_EXCLUDE, POINT{x, y + caret.h}, RECT{x, y, x + caret.w, y + caret.h}};
    ::ImmSetCandidateWindow(context, &candidate);
    COMPOSITIONFORM composition{CFS_POINT, POINT{x, y + caret.h}, RECT{x, y, x + caret.w, y + caret.h}};
    ::ImmSetCompositionWindow(context, &composition);
    ::ImmReleaseContext(hwnd, context);
    return true;
}

bool CWkeWebkitUI::OnImeComposition(bool composing)
{
    std::wstring text;
    int cursor = 0;
    HWND hwnd = m_pManager->GetPaintWindow();
    HIMC context = ::ImmGetContext(hwnd);
    // The size is in bytes, so 8 bytes make 4 wide characters; the cursor position is in
    // characters. A negative cursor is sent as 0, and an ended composition sends an empty text
    // with cursor 0.
    const LONG bytes = composing ? ::ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0) : 0;
    if (bytes > 0)
    {
        text.resize(static_cast<size_t>(bytes) / sizeof(wchar_t));
        ::ImmGetCompositionStringW(context, GCS_COMPSTR, text.data(), static_cast<DWORD>(bytes));
        cursor = static_cast<int>(::ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0));
    }
    ::ImmReleaseContext(hwnd, context);
    // A composition read after it ended is empty: the view ends it too.
    GetWkeApi()->wkeSetComposition(m_webView, text.c_str(), std::max(cursor, 0));
    return true;
}

LPCWSTR CWkeWebkitUI::CursorFor(int cursorType)
{
    // Several engine codes share one system cursor; any code not listed here, such as 0, 1 or a
    // negative one, gives the arrow.
    switch (cursorType)
    {
    case 2:
        return IDC_HAND;
    case 3:
        return IDC_IBEAM;
    case 4:
        return IDC_WAIT;
    case 5:
        return IDC_HELP;
    case 6:
    case 13:
    case 15:
        return IDC_SIZEWE;
    case 7:
    case 10:
    case 14:
        return IDC_SIZENS;
    case 8:
    case 12:
        return IDC_SIZENESW;
    case 9:
    case 11:
        return IDC_SIZENWSE;
    case 16:
    case 17:
        return IDC_SIZEALL;
    default:
        return IDC_ARROW;
    }
}

bool CWkeWebkitUI::UpdateCursor()
{
    // The cursor is loaded from the system's set (no instance) each time; when that fails the
    // current cursor stays and false is returned.
    HCURSOR cursor = ::LoadCursorW(nullptr, CursorFor(GetWkeApi()->wkeGetCursorInfoType(m_webView)));
    if (cursor == nullptr)
        return false;
    ::SetCursor(cursor);
    return true;
}

void CWkeWebkitUI::OnTitleChangedCallback(wkeWebView webView, void* param, const wkeString title)
{
    // Each callback turns param, set to this in DoInit, back into the control and passes the event
    // on only when a listener is set.
    auto* self = static_cast<CWkeWebkitUI*>(param);
    if (self != nullptr && self->m_pListener != nullptr)
        self->m_pListener->OnWkeTitleChanged(webView, title);
}

void CWkeWebkitUI::OnURLChangedCallback(wkeWebView webView, void* param, const wkeString url)
{
    auto* self = static_cast<CWkeWebkitUI*>(param);
    if (self != nullptr && self->m_pListener != nullptr)
        self->m_pListener->OnWkeURLChanged(webView, url);
}

void CWkeWebkitUI::OnLoadingFinishCallback(wkeWebView webView, void* param, const wkeString url,
                                           wkeLoadingResult result, const wkeString failedReason)
{
    auto* self = static_cast<CWkeWebkitUI*>(param);
    if (self != nullptr && self->m_pListener != nullptr)
        self->m_pListener->OnWkeLoadingFinish(webView, url, result, failedReason);
}

bool CWkeWebkitUI::OnNavigationCallback(wkeWebView webView, void* param, wkeNavigationType navigationType,
                                        wkeString url)
{
    auto* self = static_cast<CWkeWebkitUI*>(param);
    // Without a control or a listener it answers true; otherwise the listener's answer goes back
    // to the engine.
    if (self == nullptr || self->m_pListener == nullptr)
        return true;
    return self->m_pListener->OnWkeNavigation(webView, navigationType, url);
}

void CWkeWebkitUI::OnCaretChangedCallback(wkeWebView webView, void* param)
{
    auto* self = static_cast<CWkeWebkitUI*>(param);
    // The candidate list follows the caret of the view that has the keyboard.
    if (self != nullptr && webView == self->m_webView && self->IsVisible() && self->IsFocused())
        self->OnImeStartComposition();
}

// The update's DC and rectangle are unused: the whole control is invalidated, and DoPaint later
// copies the view's image.
void CWkeWebkitUI::OnPaintUpdatedCallback(wkeWebView webView, void* param, const HDC, int, int, int, int)
{
    auto* self = static_cast<CWkeWebkitUI*>(param);
    if (self != nullptr && webView == self->m_webView)
        self->Invalidate();
}
