/*
 * Makes a MenuUIEx for the exact tag MenuEx and leaves other tags to CDuiMenu.
 */
#include "ui/menu/MenuEx.h"

#include "ui/menu/MenuUIEx.h"

#include <cwchar>

DuiLib::CControlUI* CMenuEx::CreateControl(LPCTSTR pstrClass)
{
    if (std::wcscmp(pstrClass, L"MenuEx") == 0)
        return new MenuUIEx;
    return CDuiMenu::CreateControl(pstrClass);
}
