/*
 * Shows read-only, word-wrapped text with a vertical scroll bar that this control owns. Text
 * arrives through SetText, AppendText, SetRtf or StreamIn, with RTF reduced to plain text first,
 * and each path ends in Relayout. Relayout measures the wrapped height, measures again at a
 * narrower width when a bar is needed, and gives the bar its range, line size and position.
 * DoPaint draws the text shifted up by the scroll position inside TextArea and then the bar. The
 * mouse wheel and the arrow, page, home and end keys move the bar.
 */
#include "ui/RichEditUI.h"

#include "ui/AttributeParse.h"
#include "ui/AttributeTable.h"
#include "ui/PaintManagerUI.h"
#include "ui/RenderEngine.h"
#include "ui/RtfReader.h"

#include "platform/Text.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace DuiLib
{
namespace
{
// Measuring and drawing share these flags, so the measured height matches the text that is
// painted.
constexpr UINT kTextStyle = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
constexpr int kWheelLines = 3;
// Bytes requested from the stream callback on each call.
constexpr LONG kStreamChunk = 4096;

// The first call, with no buffer, returns the number of wide characters needed. When conversion
// fails the count is 0 and the result is empty.
std::wstring FromUtf8(const std::string& bytes)
{
    const int count =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(std::max(0, count)), L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), count);
    // Windows line ends count once.
    std::erase(text, L'\r');
    return text;
}
} // namespace

// The bar belongs to this control and is freed in the destructor. Its callback repaints the text
// whenever the bar moves.
CRichEditUI::CRichEditUI() : m_pVScroll(new CScrollBarUI)
{
    m_pVScroll->SetOwner(this, [this](int) { Invalidate(); });
}

CRichEditUI::~CRichEditUI()
{
    delete m_pVScroll;
}

LPCTSTR CRichEditUI::GetClass() const
{
    return L"RichEditUI";
}

LPVOID CRichEditUI::GetInterface(LPCTSTR pstrName)
{
    if (std::wcscmp(pstrName, L"RichEdit") == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

UINT CRichEditUI::GetControlFlags() const
{
    // The control is a tab stop only while it is enabled.
    return IsEnabled() ? UIFLAG_TABSTOP : 0;
}

void CRichEditUI::SetText(LPCTSTR pstrText)
{
    m_sText = pstrText;
    Relayout();
}

void CRichEditUI::AppendText(LPCTSTR pstrText)
{
    m_sText += pstrText;
    Relayout();
}

// RTF is reduced to plain text, and bAppend picks between adding it and replacing the text.
void CRichEditUI::SetRtf(const char* pData, std::size_t nSize, bool bAppend)
{
    const std::wstring text = CRtfReader::ToText(pData, nSize);
    if (bAppend)
        AppendText(text.c_str());
    else
        SetText(text.c_str());
}

// Calls the callback until it reports an error or reads nothing. Data already read is still
// applied after an error. The byte count is capped at the chunk size so that a callback reporting
// too much cannot overrun the buffer. Non-RTF input is taken as UTF-8. SFF_SELECTION appends the
// text. The return value is the number of wide characters, counted after CRs are dropped from
// plain text.
LONG CRichEditUI::StreamIn(int nFormat, EDITSTREAM& es)
{
    es.dwError = 0;
    if (es.pfnCallback == nullptr)
        return 0;
    std::string bytes;
    BYTE chunk[kStreamChunk];
    for (;;)
    {
        LONG read = 0;
        es.dwError = es.pfnCallback(es.dwCookie, chunk, kStreamChunk, &read);
        if (es.dwError != 0 || read <= 0)
            break;
        bytes.append(reinterpret_cast<const char*>(chunk),
                     static_cast<std::size_t>(std::min(read, kStreamChunk)));
    }
    const std::wstring text =
        (nFormat & SF_RTF) ? CRtfReader::ToText(bytes.data(), bytes.size()) : FromUtf8(bytes);
    if (nFormat & SFF_SELECTION)
        AppendText(text.c_str());
    else
        SetText(text.c_str());
    return static_cast<LONG>(text.size());
}

void CRichEditUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    CControlUI::SetManager(pManager, pParent, bInit);
    m_pVScroll->SetManager(pManager, this, bInit);
}

// The padded item rect, narrowed by the bar's thickness while the bar is shown.
RECT CRichEditUI::TextArea() const
{
    CDuiRect area(m_rcItem);
    area.Deflate(m_rcTextPadding);
    if (m_bScrollEnabled && GetScrollRange() > 0)
        area.right -= m_pVScroll->GetThickness();
    area.Normalize();
    return area;
}

// DT_CALCRECT keeps the width and grows the height to fit the wrapped text. It returns 0 when
// there is no manager, no text or no width.
int CRichEditUI::MeasureHeight(int width)
{
    if (m_pManager == nullptr || m_sText.IsEmpty() || width <= 0)
        return 0;
    RECT rc{0, 0, width, 0};
    CRenderEngine::DrawText(m_pManager->GetPaintDC(), m_pManager, rc, m_sText, 0, m_iFont,
                            kTextStyle | DT_CALCRECT);
    return rc.bottom - rc.top;
}

// Uses the height of a sample string in the current font as one scroll line, never less than 1.
// Without a manager it falls back to a fixed value.
int CRichEditUI::LineHeight()
{
    if (m_pManager == nullptr)
        return 16;
    return std::max<LONG>(
        1, CRenderEngine::GetTextSize(m_pManager->GetPaintDC(), m_pManager, L"Ag", m_iFont, 0).cy);
}

// For example, with a view of 100 and text 150 high at width 300, the bar is needed, so the text
// is measured again at 300 minus the bar's thickness. If that gives 170, the range becomes 170 −
// 100 = 70.
void CRichEditUI::Relayout()
{
    CDuiRect area(m_rcItem);
    area.Deflate(m_rcTextPadding);
    const int view = std::max(0, area.GetHeight());
    m_nContentHeight = MeasureHeight(area.GetWidth());
    const int bar = m_pVScroll->GetThickness();
    // A bar that has to appear narrows the text, which may then wrap longer.
    if (m_bScrollEnabled && m_nContentHeight > view)
        m_nContentHeight = MeasureHeight(area.GetWidth() - bar);
    m_pVScroll->SetScrollRange(m_bScrollEnabled ? std::max(0, m_nContentHeight - view) : 0);
    m_pVScroll->SetLineSize(LineHeight());
    if (GetScrollRange() > 0)
        m_pVScroll->SetPos(RECT{area.right - bar, area.top, area.right, area.bottom}, false);
    Invalidate();
}

// Wrapping depends on size, so only a resize triggers a new measurement. A plain move only
// repositions the bar to the right of the text area.
void CRichEditUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    const bool resized = rc.right - rc.left != GetWidth() || rc.bottom - rc.top != GetHeight();
    CControlUI::SetPos(rc, bNeedInvalidate);
    if (resized)
        Relayout();
    else if (GetScrollRange() > 0)
        m_pVScroll->SetPos(RECT{TextArea().right, TextArea().top,
                                TextArea().right + m_pVScroll->GetThickness(), TextArea().bottom},
                           false);
}

// A hit test that lands on this control is handed to the bar when the point falls inside the
// visible bar.
CControlUI* CRichEditUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags)
{
    CControlUI* found = CControlUI::FindControl(Proc, pData, uFlags);
    if (found && (uFlags & UIFIND_HITTEST) && GetScrollRange() > 0 &&
        CDuiRect(m_pVScroll->GetPos()).Contains(*static_cast<LPPOINT>(pData)))
        return m_pVScroll;
    return found;
}

void CRichEditUI::DoEvent(TEventUI& event)
{
    if (event.Type == UIEVENT_SCROLLWHEEL && GetScrollRange() > 0)
    {
        const int step = kWheelLines * m_pVScroll->GetLineSize();
        // A positive wheel delta scrolls up by three lines' worth of pixels, and a negative one
        // scrolls down.
        SetScrollPos(GetScrollPos() + (GET_WHEEL_DELTA_WPARAM(event.wParam) > 0 ? -step : step));
        return;
    }
    // These keys move the bar even when there is nothing to scroll, and other keys go to the base
    // control.
    if (event.Type == UIEVENT_KEYDOWN)
    {
        switch (event.chKey)
        {
        case VK_UP:
            m_pVScroll->LineUp();
            return;
        case VK_DOWN:
            m_pVScroll->LineDown();
            return;
        case VK_PRIOR:
            m_pVScroll->PageUp();
            return;
        case VK_NEXT:
            m_pVScroll->PageDown();
            return;
        case VK_HOME:
            SetScrollPos(0);
            return;
        case VK_END:
            SetScrollPos(GetScrollRange());
            return;
        default:
            break;
        }
    }
    CControlUI::DoEvent(event);
}

void CRichEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // Always a read-only, multi-line, rich view here: the attributes that would choose otherwise
    // are taken and change nothing. The text lays itself out as it is set.
    const auto unchanged = [](CRichEditUI&, LPCTSTR) {};
    // Names here return without the trailing Relayout. Most change nothing, and text is relaid by
    // SetText itself.
    static const AttributeSetter<CRichEditUI> kWithoutRelayout[] = {
        {L"readonly", unchanged},
        {L"multiline", unchanged},
        {L"wanttab", unchanged},
        {L"wantreturn", unchanged},
        {L"rich", unchanged},
        {L"autovscroll", unchanged},
        {L"text", [](CRichEditUI& c, LPCTSTR v) { c.SetText(v); }},
    };
    // These names, and any name passed on to the base control, are followed by a full Relayout.
    static const AttributeSetter<CRichEditUI> kSetters[] = {
        {L"vscrollbar", [](CRichEditUI& c, LPCTSTR v) { c.m_bScrollEnabled = ParseBool(v); }},
        {L"vscrollbarstyle", [](CRichEditUI& c, LPCTSTR v) { c.m_pVScroll->ApplyAttributeList(v); }},
        {L"font", [](CRichEditUI& c, LPCTSTR v) { c.m_iFont = ParseInt(v); }},
        {L"textcolor", [](CRichEditUI& c, LPCTSTR v) { c.m_dwTextColor = ParseColor(v); }},
        {L"textpadding", [](CRichEditUI& c, LPCTSTR v) { c.m_rcTextPadding = ParseRect(v); }},
        {L"inset", [](CRichEditUI& c, LPCTSTR v) { c.m_rcTextPadding = ParseRect(v); }},
    };
    if (ApplyAttribute(kWithoutRelayout, *this, pstrName, pstrValue))
        return;
    if (!ApplyAttribute(kSetters, *this, pstrName, pstrValue))
        CControlUI::SetAttribute(pstrName, pstrValue);
    Relayout();
}

void CRichEditUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    if (!BeginClip(hDC, rcPaint))
        return;
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    const RECT paintArea = m_rcPaint;
    const CDuiRect area(TextArea());
    // The text is clipped to TextArea and starts above it by the scroll position, so scrolling
    // slides it upward.
    if (m_pManager && !m_sText.IsEmpty() && !area.IsEmpty())
    {
        CRenderEngine::PushClip(hDC, area);
        const int top = area.top - GetScrollPos();
        RECT text{area.left, top, area.right, top + m_nContentHeight};
        // A text colour of 0 means the manager's default colour, so 0 itself cannot be chosen.
        const DWORD color = m_dwTextColor != 0 ? m_dwTextColor : m_pManager->GetDefaultFontColor();
        CRenderEngine::DrawText(hDC, m_pManager, text, m_sText, color, m_iFont, kTextStyle);
        CRenderEngine::PopClip(hDC);
    }
    if (GetScrollRange() > 0)
        m_pVScroll->DoPaint(hDC, paintArea);
    // The border is drawn last, over the text and the bar.
    PaintBorder(hDC);
    EndClip(hDC);
}
} // namespace DuiLib
