/*
 * Draws progress as one image picked from a frame list: SetAttribute builds the list from the
 * "accpro" value, ShownFrame turns the value into a list index, and PaintBkImage draws that frame
 * as the background. Without frames nothing is drawn.
 */
#include "main/controls/AccProgress.h"

#include "main/controls/FrameList.h"
#include "ui/AttributeTable.h"

#include <algorithm>
#include <cwchar>

LPCTSTR CAccProgress::GetClass() const
{
    return L"AccProgress";
}

LPVOID CAccProgress::GetInterface(LPCTSTR pstrName)
{
    if (std::wcscmp(pstrName, L"AccProgress") == 0)
        return this;
    return CTextUI::GetInterface(pstrName);
}

void CAccProgress::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    static const DuiLib::AttributeSetter<CAccProgress> kSetters[] = {
        {L"accpro",
         [](CAccProgress& c, LPCTSTR v) {
             c.m_vecFrames = ParseFrameList(v);
             c.m_nFrameCount = c.m_vecFrames.empty() ? 1 : static_cast<int>(c.m_vecFrames.size());
             c.Invalidate();
         }},
    };
    if (!DuiLib::ApplyAttribute(kSetters, *this, pstrName, pstrValue))
        CTextUI::SetAttribute(pstrName, pstrValue);
}

int CAccProgress::ShownFrame() const
{
    if (m_vecFrames.empty())
        return -1;
    // One frame per ten points, clamped to the last one: a value of 57 with four frames gives 5,
    // shown as frame 3.
    return std::clamp(m_nValue / 10, 0, static_cast<int>(m_vecFrames.size()) - 1);
}

void CAccProgress::PaintBkImage(HDC hDC)
{
    const int frame = ShownFrame();
    if (frame >= 0)
        DrawImage(hDC, m_vecFrames[static_cast<size_t>(frame)].sImageName);
}
