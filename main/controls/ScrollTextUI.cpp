/*
 * Scrolls one line of text sideways inside the control. SetText and SetPos measure the text and
 * reset the offset, and a 20 ms timer started when the pointer leaves calls ScrollStep to move the
 * offset. PaintText draws the text shifted by that offset and records where the text now lies.
 * DoEvent uses this recorded span to decide whether the pointer is on the text, which pauses the
 * scrolling, selects the hover font and allows clicks.
 */
#include "main/controls/ScrollTextUI.h"

#include "ui/AttributeTable.h"
#include "ui/PaintManagerUI.h"
#include "ui/RenderEngine.h"

#include "platform/Input.h"

#include <algorithm>
#include <cwchar>

namespace
{
// Steps larger than this would jump past any text in one tick.
constexpr long kMaxSpeed = 4096;

bool Inside(const RECT& rc, POINT pt)
{
    // Right and bottom edges are excluded, as with Windows rectangles.
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}
} // namespace

LPCTSTR CScrollTextUI::GetClass() const
{
    return L"ScrollTextUI";
}

LPVOID CScrollTextUI::GetInterface(LPCTSTR pstrName)
{
    if (std::wcscmp(pstrName, L"ScrollTextUI") == 0)
        return this;
    return CTextUI::GetInterface(pstrName);
}

UINT CScrollTextUI::GetControlFlags() const
{
    // Asks for cursor events only while the pointer is over the text, so the hand cursor appears
    // only there.
    return m_bHot ? DuiLib::UIFLAG_SETCURSOR : 0;
}

void CScrollTextUI::SetText(LPCTSTR pstrText)
{
    CTextUI::SetText(pstrText);
    MeasureText();
}

void CScrollTextUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CTextUI::SetPos(rc, bNeedInvalidate);
    MeasureText();
}

void CScrollTextUI::MeasureText()
{
    // Any new text or position restarts the scroll from the resting place.
    m_nOffset = 0;
    if (m_pManager == nullptr || m_sText.IsEmpty())
    {
        m_nTextWidth = 0;
        return;
    }
    const SIZE size = DuiLib::CRenderEngine::GetTextSize(m_pManager->GetPaintDC(), m_pManager, m_sText,
                                                         m_iFont, DT_SINGLELINE);
    m_nTextWidth = size.cx;
}

void CScrollTextUI::DoEvent(DuiLib::TEventUI& event)
{
    const bool onText = Inside(m_rcText, event.ptMouse);
    switch (event.Type)
    {
    case DuiLib::UIEVENT_MOUSELEAVE:
        if (onText)
        {
            // Early: the text moved under a pointer that is leaving. Another leave comes later.
            m_pManager->AddMouseLeaveNeeded(this);
            return;
        }
        if (IsEnabled())
        {
            m_bHot = false;
            // Leaving starts or restarts the scrolling; entering over the text stops it.
            m_pManager->SetTimer(this, SCROLL_TIMER_ID, 20);
            Invalidate();
        }
        m_pManager->RemoveMouseLeaveNeeded(this);
        break;
    case DuiLib::UIEVENT_MOUSEENTER:
        if (onText && IsEnabled())
        {
            m_bHot = true;
            m_pManager->KillTimer(this, SCROLL_TIMER_ID);
            Invalidate();
        }
        break;
    case DuiLib::UIEVENT_BUTTONUP:
        if (onText && IsEnabled())
            m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
        break;
    case DuiLib::UIEVENT_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return;
    case DuiLib::UIEVENT_TIMER:
        if (event.wParam == SCROLL_TIMER_ID)
        {
            ScrollStep();
            return;
        }
        break;
    default:
        break;
    }
    CTextUI::DoEvent(event);
}

void CScrollTextUI::ScrollStep()
{
    m_nOffset += m_nSpeed;
    // The text comes in again from the right edge once it has left at the left one.
    if (m_nOffset > m_nTextWidth)
        m_nOffset = m_rcItem.left - m_rcItem.right;
    else if (m_nOffset < m_rcItem.left - m_rcItem.right)
        m_nOffset = m_nTextWidth; // a negative speed runs the other way round

    Invalidate();
}

void CScrollTextUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    static const DuiLib::AttributeSetter<CScrollTextUI> kSetters[] = {
        {L"speed",
         [](CScrollTextUI& c, LPCTSTR v) {
             // Clamped before the cast, so a long value cannot overflow int.
             c.m_nSpeed = static_cast<int>(std::clamp(std::wcstol(v, nullptr, 10), -kMaxSpeed, kMaxSpeed));
         }},
        {L"hfont",
         [](CScrollTextUI& c, LPCTSTR v) { c.m_iHoverFont = static_cast<int>(std::wcstol(v, nullptr, 10)); }},
    };
    if (!DuiLib::ApplyAttribute(kSetters, *this, pstrName, pstrValue))
        CTextUI::SetAttribute(pstrName, pstrValue);
}

void CScrollTextUI::PaintText(HDC hDC)
{
    if (m_sText.IsEmpty())
        return;
    ResolveDefaultColors();
    RECT area = TextRect();
    m_rcText = area;
    // Shifted left, the span keeps the area's left edge and loses offset pixels on the right:
    // offset 50, width 300 and left 10 give a right edge of 260. Shifted right, the span starts
    // offset pixels in.
    if (m_nOffset > 0)
        m_rcText.right = area.left + m_nTextWidth - m_nOffset;
    else
    {
        m_rcText.left = area.left - m_nOffset;
        m_rcText.right = m_rcText.left + m_nTextWidth;
    }
    area.left -= m_nOffset;
    const int font = m_iHoverFont != -1 && m_bHot ? m_iHoverFont : m_iFont;
    DuiLib::CRenderEngine::DrawText(hDC, m_pManager, area, m_sText, m_dwTextColor, font,
                                    DT_SINGLELINE | DT_VCENTER);
}
