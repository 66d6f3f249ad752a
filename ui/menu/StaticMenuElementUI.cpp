/*
 * Gives caption and separator rows their own interface name.
 */
#include "ui/menu/StaticMenuElementUI.h"

#include <cwchar>

LPVOID CStaticMenuElementUI::GetInterface(LPCTSTR pstrName)
{
    if (std::wcscmp(pstrName, L"StaticMenuItem") == 0)
        return this;
    return CListContainerElementUI::GetInterface(pstrName);
}

void CStaticMenuElementUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    // Skips the list element's drawing and paints only the container.
    CContainerUI::DoPaint(hDC, rcPaint);
}
