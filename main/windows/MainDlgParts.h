#pragma once
// What the main window's own files (MainDlg.cpp and MainDlg*.cpp) share and no other file
// needs: what each conversion tab keeps constant, the names of a tab's controls, and the
// message and timer that only the window itself posts and sets.

#include "main/windows/MainDlg.h"

#include <string>
#include <string_view>

// The avatar download has finished (posted by DownImgProc).
constexpr UINT WM_AVATAR_READY = 2031;
// The auto-login, two seconds after the window starts.
constexpr UINT_PTR TIMER_AUTO_LOGIN = 3001;

// What one conversion tab keeps constant; what changes lives in CMainDlg::TabState.
struct TabConstants
{
    // The prefix of every control of the tab's page ("nc_list", "nc_radio_png", ...).
    const wchar_t* prefix;
    // The message its worker posts a ConvertResultRecord with.
    UINT resultMessage;
    // The log line of a failed file: the input path and the reason.
    const wchar_t* failureFormat;
    // The function name its worker's log lines carry.
    const wchar_t* workerName;
};

// Indexed by tab (TAB_NORMAL, TAB_HEIC, TAB_COMPRESS).
inline constexpr TabConstants kTabConstants[TAB_COUNT] = {
    {L"nc_", WM_NC_CONVERT_RESULT, L"Pictavo file=%s error=%s", L"CMainDlg::NCWorkThreadProc"},
    {L"hc_", WM_HC_CONVERT_RESULT, L"Pictavo file=%s error=%s", L"CMainDlg::HCWorkThreadProc"},
    {L"cc_", WM_CC_CONVERT_RESULT, L"ImageCompress file=%s error=%s", L"CMainDlg::CCWorkThreadProc"},
};

// Whether a number is one of the three conversion tabs (3 is the web page).
inline bool IsConvertTab(int tab)
{
    return tab >= TAB_NORMAL && tab < TAB_COUNT;
}

// The tab a control belongs to by its name's prefix, or -1.
inline int TabOfName(std::wstring_view name)
{
    for (int tab = 0; tab < TAB_COUNT; ++tab)
    {
        if (name.starts_with(kTabConstants[tab].prefix))
            return tab;
    }
    return -1;
}

// A control's name without its tab's prefix; the whole name when no tab's prefix starts it.
inline std::wstring_view NameInTab(std::wstring_view name)
{
    const int tab = TabOfName(name);
    return tab < 0 ? name : name.substr(std::wstring_view(kTabConstants[tab].prefix).size());
}

// The name of a tab's control: the tab's prefix + name ("nc_" + "list"); a tab that is none
// of the three gives the normal tab's control.
inline std::wstring TabControlName(int tab, std::wstring_view name)
{
    std::wstring full = kTabConstants[IsConvertTab(tab) ? tab : TAB_NORMAL].prefix;
    full += name;
    return full;
}
