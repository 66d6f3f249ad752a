/*
 * Holds one menu list together with its popup window, which is made with the list and released
 * when the list is destroyed. Added rows get this list as owner. The list tracks one hot row,
 * keeps at most one row's submenu open, and lets the keyboard step over enabled rows, wrapping at
 * both ends.
 */
#include "ui/menu/MenuUI.h"

#include "ui/menu/DuiMenu.h"
#include "ui/menu/MenuElementUI.h"
#include "ui/menu/MenuWnd.h"

#include "ui/AttributeTable.h"

#include <cwchar>

using namespace DuiLib;

CMenuUI::CMenuUI() : m_pWnd(new CMenuWnd)
{
    GetHeader()->SetVisible(false);
}

// A window that was never created gets no final message, so its object is deleted here instead of
// being closed.
CMenuUI::~CMenuUI()
{
    // The window lets go of the list on WM_CLOSE and deletes itself when it is gone.
    if (m_pWnd->GetHWND() != nullptr)
        m_pWnd->SendMessage(WM_CLOSE);
    else
        delete m_pWnd;
    m_pWnd = nullptr;
}

LPVOID CMenuUI::GetInterface(LPCTSTR pstrName)
{
    if (std::wcscmp(pstrName, L"Menu") == 0)
        return this;
    return CListUI::GetInterface(pstrName);
}

void CMenuUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    static const AttributeSetter<CMenuUI> kSetters[] = {
        {L"major", [](CMenuUI& c, LPCTSTR v) { c.m_bMajor = std::wcscmp(v, L"true") == 0; }},
    };
    // The list is handed every attribute, the menu's own one too.
    ApplyAttribute(kSetters, *this, pstrName, pstrValue);
    CListUI::SetAttribute(pstrName, pstrValue);
}

bool CMenuUI::Add(CControlUI* pControl)
{
    // Only rows that answer MenuItem learn their list; other controls are added with no owner.
    if (auto* row = static_cast<CMenuElementUI*>(pControl->GetInterface(L"MenuItem")))
        row->m_pOwner = this;
    return CListUI::Add(pControl);
}

HWND CMenuUI::GetMenuWindow() const
{
    return m_pWnd != nullptr ? m_pWnd->GetHWND() : nullptr;
}

CMenuElementUI* CMenuUI::RowAt(int index) const
{
    CControlUI* item = GetItemAt(index);
    return item != nullptr ? static_cast<CMenuElementUI*>(item->GetInterface(L"MenuItem")) : nullptr;
}

void CMenuUI::SetHotItem(CMenuElementUI* pItem)
{
    // A null or disabled row becomes hot with no change of look, so the other rows keep theirs.
    if (pItem == nullptr || !pItem->IsEnabled())
    {
        m_pHotItem = pItem;
        return;
    }
    m_pHotItem = pItem;
    OnItemHot(pItem);
    // Every other row is drawn normal, so this row alone shows as hot.
    for (int i = 0; i < GetCount(); ++i)
    {
        CMenuElementUI* row = RowAt(i);
        if (row != nullptr && row != pItem)
            OnItemNormal(row);
    }
}

void CMenuUI::ShowSubMenu(CMenuElementUI* pItem)
{
    if (pItem == nullptr)
        return;
    // Open submenus of the other rows close first, so each list has at most one open.
    for (int i = 0; i < GetCount(); ++i)
    {
        CMenuElementUI* row = RowAt(i);
        if (row != nullptr && row != pItem && row->m_bSubMenuShown)
            row->HideSubMenu();
    }
    m_pHotItem = pItem;
    // An extendmenu row whose name matched no list has no m_pSubMenu and clears the active
    // submenu.
    if (pItem->m_pSubMenu != nullptr)
    {
        if (!pItem->m_bSubMenuShown)
            pItem->ShowSubMenu();
        m_bSubMenuActive = true;
        m_pActiveSubMenu = pItem->m_pSubMenu;
    }
    else
    {
        m_bSubMenuActive = false;
        m_pActiveSubMenu = nullptr;
    }
}

void CMenuUI::OnItemLeave(CMenuElementUI* pItem)
{
    // A row with its submenu open stays hot while the pointer moves into that submenu.
    if (pItem->m_bSubMenuShown)
        return;
    OnItemNormal(pItem);
    m_pHotItem = nullptr;
}

CMenuElementUI* CMenuUI::Step(int direction)
{
    const int count = GetCount();
    const int hot = m_pHotItem != nullptr ? GetItemIndex(m_pHotItem) : -1;
    // With no hot row, the start lies just outside the list, so the first step lands on 0 going
    // forward or count-1 going back. Example: count 5, hot 4, step 1 gives 5, which wraps to 0.
    int index = hot >= 0 ? hot : (direction > 0 ? -1 : count);
    // One pass over the list at most: a list without an enabled row answers null.
    for (int tried = 0; tried < count; ++tried)
    {
        index += direction;
        if (index >= count)
            index = 0;
        else if (index < 0)
            index = count - 1;
        CMenuElementUI* row = RowAt(index);
        // Rows that are not MenuItem, like disabled ones, are passed over.
        if (row != nullptr && row->IsEnabled())
            return row;
    }
    return nullptr;
}

CMenuElementUI* CMenuUI::NextItem()
{
    return Step(1);
}

CMenuElementUI* CMenuUI::PrevItem()
{
    return Step(-1);
}

void CMenuUI::ActivateHotItem()
{
    if (m_pHotItem == nullptr)
        return;
    if (m_pHotItem->m_bHasSubMenu)
    {
        // The submenu opens and its first enabled row turns hot, so keyboard steps continue inside
        // it.
        ShowSubMenu(m_pHotItem);
        if (m_bSubMenuActive && m_pActiveSubMenu != nullptr)
            m_pActiveSubMenu->SetHotItem(m_pActiveSubMenu->NextItem());
        return;
    }
    // Choose stores the command and ends the menu's loop.
    m_pHotItem->Choose();
}
