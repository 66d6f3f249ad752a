/*
 * Runs one menu popup. It attaches its paint manager and a shadow on creation, refuses activation
 * and right clicks, and turns Enter and arrow keys into calls on its list. Any message not
 * returned early then goes to the paint manager and the base window. The object deletes itself
 * when the window is gone.
 */
#include "ui/menu/MenuWnd.h"

#include "ui/menu/MenuElementUI.h"
#include "ui/menu/MenuUI.h"

using namespace DuiLib;

namespace
{
constexpr LRESULT kNoActivate = 3; // MA_NOACTIVATE
} // namespace

LRESULT CMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_CREATE:
        m_pm.Init(m_hWnd);
        m_pShadow = new CWndShadow;
        m_pShadow->Create(m_hWnd);
        m_pShadow->SetImage(L"shadow.png", RECT{16, 16, 16, 16}, RECT{0, 0, 0, 0});
        break;
    case WM_CLOSE:
        // The list belongs to the menu tree, not to this window.
        if (CControlUI* root = m_pm.DetachRoot())
            root->SetManager(nullptr, nullptr, false);
        break;
    case WM_MOUSEACTIVATE:
        return kNoActivate;
    // Right clicks are swallowed here and never reach the paint manager.
    case WM_RBUTTONDOWN:
        return 0;
    case WM_KEYDOWN:
        if (m_pMenu != nullptr)
            OnKeyDown(wParam);
        break;
    default:
        break;
    }
    LRESULT result = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CMenuWnd::OnKeyDown(WPARAM key)
{
    switch (key)
    {
    case VK_RETURN:
        m_pMenu->ActivateHotItem();
        break;
    // The top menu has no parent to fall back to. A submenu closes through the parent row that
    // opened it.
    case VK_LEFT:
        if (!m_pMenu->m_bMajor && m_pMenu->m_pParentMenu != nullptr &&
            m_pMenu->m_pParentMenu->m_pHotItem != nullptr)
            m_pMenu->m_pParentMenu->m_pHotItem->HideSubMenu();
        break;
    case VK_UP:
        m_pMenu->SetHotItem(m_pMenu->PrevItem());
        break;
    // If the hot row opened a submenu, the highlight moves to that submenu's next enabled row, so
    // the keyboard carries on there.
    case VK_RIGHT:
        m_pMenu->ShowSubMenu(m_pMenu->m_pHotItem);
        if (m_pMenu->m_bSubMenuActive && m_pMenu->m_pActiveSubMenu != nullptr)
            m_pMenu->m_pActiveSubMenu->SetHotItem(m_pMenu->m_pActiveSubMenu->NextItem());
        break;
    case VK_DOWN:
        m_pMenu->SetHotItem(m_pMenu->NextItem());
        break;
    default:
        break;
    }
}

void CMenuWnd::OnFinalMessage(HWND hWnd)
{
    // The shadow is freed first, because no member may be touched after delete this.
    delete m_pShadow;
    m_pShadow = nullptr;
    delete this;
}
