/*
 * Implements self-closing toasts. ShowTips creates a toast without activation, lists it in
 * g_vecTips, sizes it to its text, centres and shows it, then starts the show timer. When that
 * fires, OnTimer swaps it for the fade timer, whose ticks lower the layered opacity until FadeStep
 * drops the toast from the list and closes it. OnFinalMessage removes the toast from the list
 * again and deletes the object, and CloseAllTips closes whatever is still listed.
 */
#include "main/windows/TipsDlg.h"

#include "platform/Gdi.h"
#include "platform/Layered.h"

#include <algorithm>

using namespace DuiLib;

std::vector<CTipsDlg*> g_vecTips;

namespace
{
constexpr int kTipHeight = 32;
constexpr int kTextMargin = 40;
constexpr int kMeasureLimit = 9999;
constexpr int kFadeAmount = 10;
constexpr UINT kFadeInterval = 1;

void Forget(CTipsDlg* tip)
{
    // Only the first match is removed, and an unlisted pointer changes nothing, so FadeStep and
    // OnFinalMessage can both call this for the same toast.
    const auto found = std::find(g_vecTips.begin(), g_vecTips.end(), tip);
    if (found != g_vecTips.end())
        g_vecTips.erase(found);
}
} // namespace

DUI_BEGIN_MESSAGE_MAP(CTipsDlg, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, CTipsDlg::OnClick)
DUI_END_MESSAGE_MAP()

LPCTSTR CTipsDlg::GetWindowClassName() const
{
    return L"TipsDlg";
}

CDuiString CTipsDlg::GetSkinFile()
{
    return L"TipsDlg.xml";
}

void CTipsDlg::OnClick(TNotifyUI&) {}

void CTipsDlg::InitWindow()
{
    KeepFixedSize();
    // Layering is applied at creation so that SetTipText finds an alpha to fade from.
    ApplySkinLayering();
    m_bInited = true;
}

void CTipsDlg::ApplySkinLayering()
{
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    // Nothing to do when the skin asks for none or the framework already layered the window.
    if (!m_PaintManager.IsLayered() || (exStyle & WS_EX_LAYERED) != 0)
        return;
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(exStyle | WS_EX_LAYERED));
    ::SetLayeredWindowAttributes(m_hWnd, 0, m_PaintManager.GetOpacity(), LWA_ALPHA);
}

void CTipsDlg::SetTipText(const std::wstring& text)
{
    // Each call restarts the timing: 1000 ms shown, nothing faded yet.
    m_nShowTime = 1000;
    m_nFadeStep = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
    // A window that is not layered fades from full opacity.
    if (::GetLayeredWindowAttributes(m_hWnd, nullptr, &alpha, &flags) && (flags & LWA_ALPHA) != 0)
        m_nStartAlpha = alpha;
    auto* label = dynamic_cast<CLabelUI*>(m_PaintManager.FindControl(L"tipsLabel"));
    if (label == nullptr)
        return;
    label->SetText(text.c_str());

    HDC dc = m_PaintManager.GetPaintDC();
    const HGDIOBJ previous = ::SelectObject(dc, m_PaintManager.GetFont(label->GetFont()));
    // DT_CALCRECT only measures, widening rc to the text; a text 200 pixels wide gives a 240 x 32
    // window.
    RECT rc{0, 0, kMeasureLimit, kMeasureLimit};
    ::DrawTextW(dc, text.c_str(), -1, &rc, DT_CALCRECT);
    ::SelectObject(dc, previous);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left + kTextMargin, kTipHeight,
                   SWP_NOMOVE | SWP_NOZORDER);
}

LRESULT CTipsDlg::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    bHandled = FALSE;
    if (uMsg == WM_TIMER)
        return OnTimer(uMsg, wParam, lParam, bHandled);
    return 0;
}

LRESULT CTipsDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    // The show timer fires once: it is killed at once and replaced by the fade timer.
    if (wParam == TIPS_TIMER_SHOW)
    {
        ::KillTimer(m_hWnd, TIPS_TIMER_SHOW);
        ::SetTimer(m_hWnd, TIPS_TIMER_FADE, kFadeInterval, nullptr);
        bHandled = TRUE;
    }
    else if (wParam == TIPS_TIMER_FADE)
    {
        FadeStep();
        bHandled = TRUE;
    }
    return 0;
}

void CTipsDlg::FadeStep()
{
    // With m_nStartAlpha 255 the opacity goes 245, 235 and so on down to 5 over 25 ticks, and the
    // 26th tick (step 260) closes the toast. From 200 it reaches 0 on tick 20 and closes on tick
    // 21.
    m_nFadeStep += kFadeAmount;
    if (m_nFadeStep <= m_nStartAlpha)
    {
        ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_nStartAlpha - m_nFadeStep), LWA_ALPHA);
        return;
    }
    ::KillTimer(m_hWnd, TIPS_TIMER_FADE);
    Forget(this);
    Close(0);
}

void CTipsDlg::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    m_PaintManager.RemovePreMessageFilter(this);
    // A toast whose window went another way (its owner destroyed) must not stay listed.
    Forget(this);
    // The object is gone after this line; nothing may use it afterwards.
    delete this;
}

void ShowTips(HWND parent, const std::wstring& text)
{
    auto* tip = new CTipsDlg;
    constexpr DWORD style =
        WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
    // The toast never takes the keyboard: Alt+F4 pressed just after a refusal is meant for the
    // main window, not for the toast.
    if (tip->Create(parent, L"", style, WS_EX_NOACTIVATE, 0, 0, 0, 0) == nullptr)
    {
        delete tip; // no window came of it (its parent went meanwhile): still ours
        return;
    }
    // Listed as soon as its window exists; the show time read below is the 1000 ms that SetTipText
    // sets.
    g_vecTips.push_back(tip);
    tip->SetTipText(text);
    tip->CenterWindow();
    tip->ShowWindow(true, false);
    ::SetTimer(tip->GetHWND(), TIPS_TIMER_SHOW, static_cast<UINT>(tip->m_nShowTime), nullptr);
}

void CloseAllTips()
{
    while (!g_vecTips.empty())
    {
        CTipsDlg* tip = g_vecTips.front();
        // The entry is erased before Close, so the loop ends even for a toast whose window is
        // already gone; IsWindow skips those.
        g_vecTips.erase(g_vecTips.begin());
        if (::IsWindow(tip->GetHWND()))
            tip->Close(1);
    }
}
