/*
 * Handles a menu row's input and opens or closes the list linked beneath it. Entering a row makes
 * it hot in its list, which closes sibling submenus and opens this one. A release on a row with no
 * submenu sets m_bChosen and the command on the owning CDuiMenu, which ends that menu's loop.
 */
#include "ui/menu/MenuElementUI.h"

#include "ui/menu/DuiMenu.h"
#include "ui/menu/MenuContainer.h"
#include "ui/menu/MenuUI.h"
#include "ui/menu/MenuWnd.h"

#include "ui/AttributeTable.h"

#include "platform/Input.h"

#include <cwchar>

using namespace DuiLib;

LPVOID CMenuElementUI::GetInterface(LPCTSTR pstrName)
{
    if (std::wcscmp(pstrName, L"MenuItem") == 0)
        return this;
    return CListContainerElementUI::GetInterface(pstrName);
}

void CMenuElementUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    static const AttributeSetter<CMenuElementUI> kSetters[] = {
        {L"extendmenu",
         [](CMenuElementUI& c, LPCTSTR v) {
             // Any extendmenu value, even one naming no list, marks a submenu row, and such a row
             // is never chosen by a click.
             c.m_bHasSubMenu = true;
             c.m_strExtendMenu = v;
         }},
        {L"command", [](CMenuElementUI& c, LPCTSTR v) { c.m_strCommand = v; }},
    };
    // The list element is handed every attribute, the row's own ones too.
    ApplyAttribute(kSetters, *this, pstrName, pstrValue);
    CListContainerElementUI::SetAttribute(pstrName, pstrValue);
}

void CMenuElementUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    // Calls CContainerUI's painting directly, passing over the list element's own DoPaint.
    CContainerUI::DoPaint(hDC, rcPaint);
}

void CMenuElementUI::DoEvent(TEventUI& event)
{
    // When the row ignores the mouse, mouse events go to its list, or to the container handler if
    // it has none.
    const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (!IsMouseEnabled() && mouse)
    {
        if (m_pOwner != nullptr)
            m_pOwner->DoEvent(event);
        else
            CContainerUI::DoEvent(event);
        return;
    }
    // A disabled row drops every other event, so it is never made hot, opened or chosen.
    if (!IsEnabled())
        return;
    switch (event.Type)
    {
    case UIEVENT_DBLCLICK:
        Activate();
        Invalidate();
        break;
    case UIEVENT_KEYDOWN:
        if (event.chKey == VK_RETURN)
        {
            Activate();
            Invalidate();
        }
        break;
    case UIEVENT_MOUSEENTER:
        m_bHot = true;
        if (m_pOwner != nullptr)
        {
            // Opening happens on entry, with no delay, and closes any submenu another row of this
            // list had open.
            m_pOwner->SetHotItem(this);
            m_pOwner->ShowSubMenu(this);
        }
        Invalidate();
        break;
    case UIEVENT_MOUSELEAVE:
        // Only a hot row loses its look here, and OnItemLeave keeps it lit while its submenu is
        // shown.
        if (m_bHot)
        {
            m_bHot = false;
            if (m_pOwner != nullptr)
                m_pOwner->OnItemLeave(this);
            Invalidate();
        }
        break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
        Select(true, true);
        Invalidate();
        break;
    case UIEVENT_BUTTONUP:
        if (m_pManager != nullptr)
            m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMCLICK);
        OnClick();
        break;
    default:
        break;
    }
}

void CMenuElementUI::OnClick()
{
    if (!m_bHasSubMenu)
        Choose();
}

void CMenuElementUI::Choose()
{
    if (m_pOwner == nullptr || m_pOwner->m_pOwner == nullptr)
        return;
    m_pOwner->m_pOwner->m_bChosen = true;
    m_pOwner->m_pOwner->m_strCommand = m_strCommand;
}

void CMenuElementUI::ShowSubMenu()
{
    if (m_pSubMenu == nullptr || m_pOwner == nullptr || m_pOwner->m_pOwner == nullptr)
        return;
    CDuiMenu* menu = m_pOwner->m_pOwner;
    // Example: row right 150, top 40, interval 4 gives client point (154, 40) before conversion to
    // screen coordinates.
    const int interval = menu->m_pRoot != nullptr ? menu->m_pRoot->m_nInterval : 0;
    const RECT row = GetPos();
    const int rowWidth = row.right - row.left;
    const int width = m_pSubMenu->GetFixedWidth();
    const int height = m_pSubMenu->GetFixedHeight();
    POINT point{row.right + interval, row.top};
    ::ClientToScreen(m_pOwner->GetMenuWindow(), &point);
    MONITORINFO monitor{sizeof(MONITORINFO), {}, {}, 0};
    ::GetMonitorInfoW(::MonitorFromWindow(m_pSubMenu->GetMenuWindow(), MONITOR_DEFAULTTONEAREST), &monitor);
    // Example: screen x 1854, submenu width 120, row width 150, interval 4, work right 1920: x
    // becomes 1854 - 8 - 150 - 120 = 1576, which leaves a 4-pixel gap left of the row.
    if (point.x + width > monitor.rcWork.right)
        point.x -= 2 * interval + rowWidth + width; // opens to the left of the list
    // The submenu becomes the list that gets keys when keyevent is on.
    menu->m_pCurrentMenu = m_pSubMenu;
    const HWND window = m_pSubMenu->GetMenuWindow();
    ::MoveWindow(window, point.x, point.y, width, height, FALSE);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    m_bSubMenuShown = true;
}

void CMenuElementUI::HideSubMenu()
{
    if (!m_bHasSubMenu || !m_bSubMenuShown || m_pSubMenu == nullptr)
        return;
    // Cleared first: the deeper levels close through the hot rows, and none may come back here.
    m_bSubMenuShown = false;
    if (!m_pSubMenu->m_bMajor)
    {
        // Keys return to the list this submenu hangs under.
        if (m_pOwner != nullptr && m_pOwner->m_pOwner != nullptr)
            m_pOwner->m_pOwner->m_pCurrentMenu = m_pSubMenu->m_pParentMenu;
        ::ShowWindow(m_pSubMenu->GetMenuWindow(), SW_HIDE);
    }
    // Recursion through each level's hot row closes a whole open chain, and it ends because
    // LinkSubMenus keeps the menu a tree.
    if (m_pSubMenu->m_pHotItem != nullptr)
        m_pSubMenu->m_pHotItem->HideSubMenu();
    m_pSubMenu->m_pHotItem = nullptr;
}
