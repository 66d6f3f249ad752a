/*
 * Paints a button's text in a second font while the button is hot or pushed: SetAttribute passes
 * "hFont" to SetHoverFont, which repaints, and PaintText lends that font to the button's own text
 * painting.
 */
#include "main/controls/LinkButtonUI.h"

#include "ui/AttributeTable.h"

#include <cwchar>

LPCTSTR CLinkButtonUI::GetClass() const
{
    return L"LinkButton";
}

LPVOID CLinkButtonUI::GetInterface(LPCTSTR pstrName)
{
    if (std::wcscmp(pstrName, L"LinkButton") == 0)
        return this;
    return CButtonUI::GetInterface(pstrName);
}

void CLinkButtonUI::SetHoverFont(int index)
{
    m_iHoverFont = index;
    Invalidate();
}

void CLinkButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    static const DuiLib::AttributeSetter<CLinkButtonUI> kSetters[] = {
        {L"hFont", // no digits: 0
         [](CLinkButtonUI& c, LPCTSTR v) { c.SetHoverFont(static_cast<int>(std::wcstol(v, nullptr, 10))); }},
    };
    if (!DuiLib::ApplyAttribute(kSetters, *this, pstrName, pstrValue))
        CButtonUI::SetAttribute(pstrName, pstrValue);
}

void CLinkButtonUI::PaintText(HDC hDC)
{
    // The button's own painting, with the hover font standing in while hot or held down.
    const bool hovered = (m_uButtonState & (DuiLib::UISTATE_HOT | DuiLib::UISTATE_PUSHED)) != 0;
    if (m_iHoverFont == -1 || !hovered)
    {
        CButtonUI::PaintText(hDC);
        return;
    }
    const int normalFont = m_iFont;
    // The hover font is swapped in for this one paint and the normal font is put back right after,
    // so the rest of the button still sees its own font.
    m_iFont = m_iHoverFont;
    CButtonUI::PaintText(hDC);
    m_iFont = normalFont;
}
