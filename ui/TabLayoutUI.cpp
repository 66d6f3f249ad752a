/*
 * A container that shows only one child at a time. m_iCurSel holds the selected index, or -1 when
 * there are no pages. Adding and removing pages shift it so that it keeps pointing at a sensible
 * page, and ShowOnly makes that page the only visible one. SetPos lays out only the selected page.
 * SelectItem changes pages and sends a tab-select notification.
 */
#include "ui/TabLayoutUI.h"

#include "ui/AttributeParse.h"
#include "ui/AttributeTable.h"
#include "ui/PaintManagerUI.h"

#include <cwchar>

namespace DuiLib
{
LPCTSTR CTabLayoutUI::GetClass() const
{
    return L"TabLayoutUI";
}

LPVOID CTabLayoutUI::GetInterface(LPCTSTR pstrName)
{
    if (std::wcscmp(pstrName, L"TabLayout") == 0)
        return this;
    return CContainerUI::GetInterface(pstrName);
}

bool CTabLayoutUI::Add(CControlUI* pControl)
{
    return AddAt(pControl, GetCount());
}

// The first page added becomes selected. An insert at or before the selection shifts it, so the
// same page stays selected. For example, with selection 1, an insert at 0 moves the selection to
// 2.
bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!CContainerUI::AddAt(pControl, iIndex))
        return false;
    if (m_iCurSel < 0)
        m_iCurSel = iIndex;
    else if (iIndex <= m_iCurSel)
        ++m_iCurSel;
    ShowOnly(m_iCurSel);
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* pControl, bool bDoNotDestroy)
{
    const int index = GetItemIndex(pControl);
    return index >= 0 && RemoveAt(index, bDoNotDestroy);
}

// Removing a page before the selection shifts it down. Removing the selected page keeps the index,
// so the next page takes over, unless it was the last page, in which case the previous one does.
// For example, in [A,B,C] with 1 selected, removing B selects C. With 2 selected, removing C
// selects B.
bool CTabLayoutUI::RemoveAt(int iIndex, bool bDoNotDestroy)
{
    if (!CContainerUI::RemoveAt(iIndex, bDoNotDestroy))
        return false;
    if (GetCount() == 0)
        m_iCurSel = -1;
    else if (iIndex < m_iCurSel || m_iCurSel >= GetCount())
        --m_iCurSel;
    ShowOnly(m_iCurSel);
    return true;
}

void CTabLayoutUI::RemoveAll()
{
    CContainerUI::RemoveAll();
    m_iCurSel = -1;
}

void CTabLayoutUI::ShowOnly(int iIndex)
{
    for (int i = 0; i < GetCount(); ++i)
        GetItemAt(i)->SetVisible(i == iIndex);
}

// Reselecting the current page succeeds without a notification. The notification carries the new
// index in wParam and the old one, which may be -1, in lParam.
bool CTabLayoutUI::SelectItem(int iIndex)
{
    if (iIndex < 0 || iIndex >= GetCount())
        return false;
    if (iIndex == m_iCurSel)
        return true;
    const int old = m_iCurSel;
    m_iCurSel = iIndex;
    ShowOnly(iIndex);
    NeedParentUpdate();
    if (m_pManager)
    {
        m_pManager->SendNotify(this, DUI_MSGTYPE_TABSELECT, static_cast<WPARAM>(m_iCurSel),
                               static_cast<LPARAM>(old));
    }
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* pControl)
{
    return SelectItem(GetItemIndex(pControl));
}

// Only the selected page is positioned, and hidden pages keep their last rect.
void CTabLayoutUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    const RECT content = ContentRect(rc);
    CControlUI* page = GetItemAt(m_iCurSel);
    if (page == nullptr)
        return;
    CDuiRect area(content);
    area.Deflate(page->GetPadding());
    area.Normalize();
    page->SetPos(area, bNeedInvalidate);
}

void CTabLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    static const AttributeSetter<CTabLayoutUI> kSetters[] = {
        {L"selectedid", [](CTabLayoutUI& c, LPCTSTR v) { c.SelectItem(ParseInt(v)); }},
    };
    if (!ApplyAttribute(kSetters, *this, pstrName, pstrValue))
        CContainerUI::SetAttribute(pstrName, pstrValue);
}
} // namespace DuiLib
