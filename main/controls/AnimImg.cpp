/*
 * Plays a frame animation on the control's own timer. SetAttribute reads the frames and the ticks
 * per frame, Start resets to frame 0 and arms a 1 ms timer, and each timer event in DoEvent counts
 * a tick and moves on one frame after "speed" ticks. PaintBkImage draws the current frame, and the
 * destructor stops the timer so no tick reaches a destroyed control.
 */
#include "main/controls/AnimImg.h"

#include "main/controls/FrameList.h"
#include "ui/AttributeTable.h"
#include "ui/PaintManagerUI.h"

#include <algorithm>
#include <cwchar>

namespace
{
// Ticks per frame; a huge value in a damaged skin only freezes the animation.
int ReadSpeed(LPCTSTR value)
{
    return static_cast<int>(std::min(std::wcstoul(value, nullptr, 10), 1000000ul));
}
} // namespace

CAnimImg::~CAnimImg()
{
    if (m_pManager != nullptr)
        m_pManager->KillTimer(this, ANIM_TIMER_ID);
}

LPCTSTR CAnimImg::GetClass() const
{
    return L"AnimImg";
}

LPVOID CAnimImg::GetInterface(LPCTSTR pstrName)
{
    if (std::wcscmp(pstrName, L"AnimImg") == 0)
        return this;
    return CTextUI::GetInterface(pstrName);
}

void CAnimImg::Start()
{
    m_nTick = 0;
    m_nCurFrame = 0;
    if (m_pManager != nullptr)
        m_pManager->SetTimer(this, ANIM_TIMER_ID, 1);
    Invalidate();
}

void CAnimImg::DoEvent(DuiLib::TEventUI& event)
{
    CTextUI::DoEvent(event);
    if (event.Type != DuiLib::UIEVENT_TIMER || event.wParam != ANIM_TIMER_ID)
        return;
    // With speed 100, the 100th tick since the last change advances the frame; with speed 0, every
    // tick advances it.
    if (++m_nTick < m_nSpeed)
        return;
    m_nTick = 0;
    // Wraps to the first frame; with no frames the count is 1, so the frame stays 0.
    if (++m_nCurFrame >= m_nFrameCount)
        m_nCurFrame = 0;
    Invalidate();
}

void CAnimImg::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    static const DuiLib::AttributeSetter<CAnimImg> kSetters[] = {
        {L"speed", [](CAnimImg& c, LPCTSTR v) { c.m_nSpeed = ReadSpeed(v); }},
        {L"anim",
         [](CAnimImg& c, LPCTSTR v) {
             c.m_vecFrames = ParseFrameList(v);
             c.m_nFrameCount = c.m_vecFrames.empty() ? 1 : static_cast<int>(c.m_vecFrames.size());
             c.m_nCurFrame = 0;
             c.Invalidate();
         }},
    };
    if (!DuiLib::ApplyAttribute(kSetters, *this, pstrName, pstrValue))
        CTextUI::SetAttribute(pstrName, pstrValue);
}

void CAnimImg::PaintBkImage(HDC hDC)
{
    if (m_vecFrames.empty())
        return;
    const size_t frame = static_cast<size_t>(m_nCurFrame) < m_vecFrames.size() ? m_nCurFrame : 0;
    DrawImage(hDC, m_vecFrames[frame].sImageName);
}
