/*
 * Reads the menu-wide interval and keyevent settings, then passes every attribute on to the
 * container as well.
 */
#include "ui/menu/MenuContainer.h"

#include "ui/AttributeTable.h"

#include <cwchar>

void CMenuContainer::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // Only the exact text true turns keyevent on; an interval with no leading number becomes 0.
    static const DuiLib::AttributeSetter<CMenuContainer> kSetters[] = {
        {L"interval",
         [](CMenuContainer& c, LPCTSTR v) { c.m_nInterval = static_cast<int>(std::wcstol(v, nullptr, 10)); }},
        {L"keyevent", [](CMenuContainer& c, LPCTSTR v) { c.m_bKeyEvent = std::wcscmp(v, L"true") == 0; }},
    };
    // The container is handed every attribute, the menu's own ones too.
    DuiLib::ApplyAttribute(kSetters, *this, pstrName, pstrValue);
    CContainerUI::SetAttribute(pstrName, pstrValue);
}
