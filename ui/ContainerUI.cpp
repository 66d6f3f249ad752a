/*
 * Keeps an ordered list of child controls, ties each one to this container's paint manager and
 * visibility, and positions, searches and paints them. Children come in through AddAt, which
 * initialises them with the manager. They leave through RemoveAt, which asks the manager to reap
 * its references and then, if this container owns them, deletes them at once or after the running
 * event. SetPos stacks every child over the inset content area, while LayoutLinear lines them up
 * along one axis and shares leftover room among children that report no size. FindControl and
 * DoPaint walk the same list, so list order decides both hit priority and paint order.
 */
#include "ui/ContainerUI.h"

#include "ui/AttributeParse.h"
#include "ui/AttributeTable.h"
#include "ui/PaintManagerUI.h"

#include <algorithm>
#include <cwchar>

namespace DuiLib
{
CContainerUI::~CContainerUI()
{
    // Children go first while this container is still whole.
    std::vector<CControlUI*> items;
    // Swapping first leaves m_items empty while the deletes run, so anything that reads this
    // container's list during a child's destruction finds no stale pointers.
    items.swap(m_items);
    // Without auto-destroy the children are only dropped from the list and stay the caller's to
    // free.
    if (m_bAutoDestroy)
    {
        for (CControlUI* item : items)
            delete item;
    }
}

LPCTSTR CContainerUI::GetClass() const
{
    return L"ContainerUI";
}

LPVOID CContainerUI::GetInterface(LPCTSTR pstrName)
{
    if (std::wcscmp(pstrName, L"IContainer") == 0 || std::wcscmp(pstrName, L"Container") == 0)
        return this;
    return CControlUI::GetInterface(pstrName);
}

// Any index outside 0..count-1, negative ones included, gives nullptr, and RemoveAt, SetFloatPos
// and the tab layout rely on that as their bounds check.
CControlUI* CContainerUI::GetItemAt(int iIndex) const
{
    if (iIndex < 0 || iIndex >= GetCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(iIndex)];
}

// Linear search that returns -1 when the control is absent. AddAt refuses controls already
// present, so the first match is the only one.
int CContainerUI::GetItemIndex(CControlUI* pControl) const
{
    const auto found = std::find(m_items.begin(), m_items.end(), pControl);
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

// iIndex is the final position after the control is taken out. For example, with [A,B,C],
// SetItemIndex(A,2) erases A to get [B,C] and then inserts at 2 to get [B,C,A]. Because iIndex
// must be below the count, the insert position is never past the shortened list's end.
bool CContainerUI::SetItemIndex(CControlUI* pControl, int iIndex)
{
    const int current = GetItemIndex(pControl);
    if (current < 0 || iIndex < 0 || iIndex >= GetCount())
        return false;
    m_items.erase(m_items.begin() + current);
    m_items.insert(m_items.begin() + iIndex, pControl);
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI* pControl)
{
    return AddAt(pControl, GetCount());
}

// Rejects null, duplicates and indexes past the end, while iIndex == count appends. With a manager
// the child is initialised through InitControls with this as its parent. Without one it only
// learns its parent, with init off.
bool CContainerUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (pControl == nullptr || iIndex < 0 || iIndex > GetCount() || GetItemIndex(pControl) >= 0)
        return false;
    m_items.insert(m_items.begin() + iIndex, pControl);
    if (m_pManager)
        m_pManager->InitControls(pControl, this);
    else
        pControl->SetManager(nullptr, this, false);
    // A child added to a hidden container starts hidden from its parent's side.
    pControl->SetInternVisible(IsVisible());
    NeedUpdate();
    return true;
}

// Has no effect unless this container owns its children. Deferral needs a manager to hold the
// control, so without one the delete is immediate.
void CContainerUI::DestroyChild(CControlUI* pControl)
{
    if (!m_bAutoDestroy)
        return;
    // A control often removes itself (or its row) from its own notification: it must
    // outlive the event that is still running on it.
    if (m_bDelayedDestroy && m_pManager)
        m_pManager->AddDelayedCleanup(pControl);
    else
        delete pControl;
}

bool CContainerUI::Remove(CControlUI* pControl, bool bDoNotDestroy)
{
    const int index = GetItemIndex(pControl);
    if (index < 0)
        return false;
    return RemoveAt(index, bDoNotDestroy);
}

// Order matters: the control leaves the list, the manager drops its references, the layout is
// marked dirty, and only then is the control destroyed, so nothing touches it afterwards. With
// bDoNotDestroy the caller takes the control back.
bool CContainerUI::RemoveAt(int iIndex, bool bDoNotDestroy)
{
    CControlUI* control = GetItemAt(iIndex);
    if (control == nullptr)
        return false;
    m_items.erase(m_items.begin() + iIndex);
    if (m_pManager)
        m_pManager->ReapObjects(control);
    NeedUpdate();
    if (!bDoNotDestroy)
        DestroyChild(control);
    return true;
}

// Each child goes through RemoveAt from the back, so every one is reaped and destroyed like a
// single removal and no erase shifts the rest.
void CContainerUI::RemoveAll()
{
    while (!m_items.empty())
        RemoveAt(GetCount() - 1);
}

void CContainerUI::SetInset(RECT rcInset)
{
    m_rcInset = rcInset;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int iPadding)
{
    m_iChildPadding = iPadding;
    NeedUpdate();
}

// Only records the request and asks for a new layout.
void CContainerUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal)
{
    m_bVScrollRequested = bEnableVertical;
    m_bHScrollRequested = bEnableHorizontal;
    NeedUpdate();
}

// Children receive this container's resulting IsVisible() rather than the argument, so their state
// follows whatever the base class decided.
void CContainerUI::SetVisible(bool bVisible)
{
    CControlUI::SetVisible(bVisible);
    for (CControlUI* item : m_items)
        item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool bVisible)
{
    CControlUI::SetInternVisible(bVisible);
    for (CControlUI* item : m_items)
        item->SetInternVisible(IsVisible());
}

// Children are switched over first, each with this container as its parent, before the container
// itself.
void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    for (CControlUI* item : m_items)
        item->SetManager(pManager, this, bInit);
    CControlUI::SetManager(pManager, pParent, bInit);
}

// With UIFIND_HITTEST, pData is a POINT, and a point outside this container excludes everything
// inside it. UIFIND_ME_FIRST tries Proc on this container before its children and, if that
// declines, returns nothing instead of trying it again afterwards. UIFIND_TOP_FIRST walks the
// children from last to first. DoPaint paints in list order, so the last child is the one on top.
CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags)
{
    if ((uFlags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((uFlags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    const bool hitTest = (uFlags & UIFIND_HITTEST) != 0;
    if (hitTest && !CDuiRect(m_rcItem).Contains(*static_cast<LPPOINT>(pData)))
        return nullptr;
    if (uFlags & UIFIND_ME_FIRST)
    {
        if (CControlUI* found = Proc(this, pData))
            return found;
    }
    // Turning off mouse-child hides the children from hit tests only, and other searches still
    // enter them.
    if (!hitTest || m_bMouseChildEnabled)
    {
        const int count = GetCount();
        for (int i = 0; i < count; ++i)
        {
            const int index = (uFlags & UIFIND_TOP_FIRST) ? count - 1 - i : i;
            if (CControlUI* found =
                    m_items[static_cast<std::size_t>(index)]->FindControl(Proc, pData, uFlags))
                return found;
        }
    }
    if (uFlags & UIFIND_ME_FIRST)
        return nullptr;
    // A hit on this container's own background counts only when it takes mouse input itself.
    if (hitTest && !m_bMouseEnabled)
        return nullptr;
    return Proc(this, pData);
}

CControlUI* CContainerUI::FindSubControl(LPCTSTR pstrSubControlName)
{
    return m_pManager ? m_pManager->FindSubControlByName(this, pstrSubControlName) : nullptr;
}

// Removes the inset from rc and normalises the result. SetPos, LayoutLinear and the tab layout all
// place children inside this area.
RECT CContainerUI::ContentRect(RECT rc) const
{
    CDuiRect content(rc);
    content.Deflate(m_rcInset);
    content.Normalize();
    return content;
}

// A float child sits at its fixed offset from this container's outer top-left corner, ignoring the
// inset, with its fixed size. For example, left 100, fixed x 10 and width 50 place it from 110 to
// 160.
void CContainerUI::SetFloatPos(int iIndex)
{
    CControlUI* control = GetItemAt(iIndex);
    if (control == nullptr)
        return;
    const SIZE xy = control->GetFixedXY();
    const int left = m_rcItem.left + xy.cx;
    const int top = m_rcItem.top + xy.cy;
    control->SetPos(RECT{left, top, left + control->GetFixedWidth(), top + control->GetFixedHeight()});
}

// Overlay layout: every visible non-float child gets the whole content area less its own padding,
// so the children lie on top of one another.
void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    const RECT content = ContentRect(rc);
    for (int i = 0; i < GetCount(); ++i)
    {
        CControlUI* item = m_items[static_cast<std::size_t>(i)];
        if (!item->IsVisible())
            continue;
        if (item->IsFloat())
        {
            SetFloatPos(i);
            continue;
        }
        CDuiRect area(content);
        area.Deflate(item->GetPadding());
        area.Normalize();
        item->SetPos(area, bNeedInvalidate);
    }
}

namespace
{
// The main-axis and cross-axis accessors of one layout direction.
struct Axis
{
    bool vertical;
    LONG Main(const SIZE& s) const { return vertical ? s.cy : s.cx; }
    LONG Cross(const SIZE& s) const { return vertical ? s.cx : s.cy; }
    LONG Before(const RECT& r) const { return vertical ? r.top : r.left; }
    LONG After(const RECT& r) const { return vertical ? r.bottom : r.right; }
    LONG CrossBefore(const RECT& r) const { return vertical ? r.left : r.top; }
    LONG CrossAfter(const RECT& r) const { return vertical ? r.right : r.bottom; }
    int MinMain(const CControlUI& c) const { return vertical ? c.GetMinHeight() : c.GetMinWidth(); }
    int MaxMain(const CControlUI& c) const { return vertical ? c.GetMaxHeight() : c.GetMaxWidth(); }
    int FixedCross(const CControlUI& c) const { return vertical ? c.GetFixedWidth() : c.GetFixedHeight(); }
    int MinCross(const CControlUI& c) const { return vertical ? c.GetMinWidth() : c.GetMinHeight(); }
    int MaxCross(const CControlUI& c) const { return vertical ? c.GetMaxWidth() : c.GetMaxHeight(); }
    // Rebuilds a RECT from main and cross coordinates in the order this axis needs.
    RECT Make(LONG mainStart, LONG mainEnd, LONG crossStart, LONG crossEnd) const
    {
        return vertical ? RECT{crossStart, mainStart, crossEnd, mainEnd}
                        : RECT{mainStart, crossStart, mainEnd, crossEnd};
    }
};

// When high is below low, low wins. For example, Clamp(5, 10, 3) gives 10 and Clamp(200, 0, 100)
// gives 100.
int Clamp(int value, int low, int high)
{
    return std::max(low, std::min(value, std::max(low, high)));
}
} // namespace

// Works in two passes. The first sums what the shown children need along the main axis: clamped
// estimates, padding, and one gap between each pair of neighbours. An estimate of 0 marks a
// stretch child. The second pass splits the spare room among stretch children and places
// everything in list order.
void CContainerUI::LayoutLinear(RECT rc, bool bVertical)
{
    CControlUI::SetPos(rc, true);
    const Axis axis{bVertical};
    const RECT content = ContentRect(rc);
    const SIZE available{content.right - content.left, content.bottom - content.top};

    std::vector<int> wanted(m_items.size(), 0);
    int fixedTotal = 0;
    int stretchCount = 0;
    int shown = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i)
    {
        CControlUI* item = m_items[i];
        if (!item->IsVisible() || item->IsFloat())
            continue;
        const RECT padding = item->GetPadding();
        const int size = axis.Main(item->EstimateSize(available));
        // A zero estimate stays 0 here so that the second pass can recognise the child as
        // stretching.
        wanted[i] = size == 0 ? 0 : Clamp(size, axis.MinMain(*item), axis.MaxMain(*item));
        stretchCount += size == 0 ? 1 : 0;
        fixedTotal += wanted[i] + axis.Before(padding) + axis.After(padding);
        ++shown;
    }
    // Five shown children with childpadding 4 add 4 × 4 = 16 pixels of gaps.
    fixedTotal += std::max(0, shown - 1) * m_iChildPadding;
    const int spare = std::max(0, static_cast<int>(axis.Main(available)) - fixedTotal);
    const int share = stretchCount > 0 ? spare / stretchCount : 0;

    int position = axis.Before(content);
    int stretchSeen = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i)
    {
        CControlUI* item = m_items[i];
        if (!item->IsVisible())
            continue;
        if (item->IsFloat())
        {
            SetFloatPos(static_cast<int>(i));
            continue;
        }
        const RECT padding = item->GetPadding();
        int size = wanted[i];
        if (size == 0)
        {
            ++stretchSeen;
            // The last stretch child takes the remainder, so the shares add up to the spare room
            // before clamping. For example, a spare of 100 over 3 children gives 33, 33 and 34.
            size = stretchSeen == stretchCount ? spare - share * (stretchCount - 1) : share;
            size = Clamp(size, axis.MinMain(*item), axis.MaxMain(*item));
        }
        int cross = axis.FixedCross(*item);
        // A child without a fixed cross size fills the content's cross extent less its own cross
        // padding.
        const int crossRoom = axis.Cross(available) - axis.CrossBefore(padding) - axis.CrossAfter(padding);
        if (cross == 0)
            cross = crossRoom;
        cross = Clamp(cross, axis.MinCross(*item), axis.MaxCross(*item));
        const int start = position + axis.Before(padding);
        const int crossStart = axis.CrossBefore(content) + axis.CrossBefore(padding);
        item->SetPos(axis.Make(start, start + size, crossStart, crossStart + cross));
        // The next child starts after this one's trailing padding and one childpadding gap.
        position = start + size + axis.After(padding) + m_iChildPadding;
    }
}

// Nothing is drawn when BeginClip reports false. Children are painted in list order, so later ones
// cover earlier ones. Each child is skipped unless its position meets this container's paint area.
void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    if (!BeginClip(hDC, rcPaint))
        return;
    PaintLayers(hDC);
    const RECT paintArea = m_rcPaint;
    for (CControlUI* item : m_items)
    {
        if (!item->IsVisible())
            continue;
        CDuiRect area(paintArea);
        if (area.Intersect(item->GetPos()))
            item->DoPaint(hDC, paintArea);
    }
    EndClip(hDC);
}

// Names found in the table are handled here, and any other name goes to the base control.
void CContainerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    static const AttributeSetter<CContainerUI> kSetters[] = {
        {L"inset", [](CContainerUI& c, LPCTSTR v) { c.SetInset(ParseRect(v)); }},
        {L"childpadding", [](CContainerUI& c, LPCTSTR v) { c.SetChildPadding(ParseInt(v)); }},
        {L"mousechild", [](CContainerUI& c, LPCTSTR v) { c.SetMouseChildEnabled(ParseBool(v)); }},
        {L"vscrollbar",
         [](CContainerUI& c, LPCTSTR v) { c.EnableScrollBar(ParseBool(v), c.m_bHScrollRequested); }},
        {L"hscrollbar",
         [](CContainerUI& c, LPCTSTR v) { c.EnableScrollBar(c.m_bVScrollRequested, ParseBool(v)); }},
    };
    if (!ApplyAttribute(kSetters, *this, pstrName, pstrValue))
        CControlUI::SetAttribute(pstrName, pstrValue);
}
} // namespace DuiLib
