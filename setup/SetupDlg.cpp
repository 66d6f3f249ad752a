/*
 * The setup window: InitWindow finds the controls, sets g_hSetupWnd so the install worker can post
 * to it, and proposes the registered folder or one under the programs folder. The tab shows page 0
 * (path, with an extendable row), 1 (protocol text), 2 (progress) and 3 (done). OnInstall checks
 * the typed folder, makes the missing folders, asks about an earlier install and a non-empty
 * folder, then hands the folder, shortcut options and made folders to CInstallMgr and starts its
 * thread. The worker's WM_INSTALL_PROGRESS records arrive in OnInstallProgress, which moves the
 * bar, sends statistics and shows the end or the error. Closing is refused while the worker runs.
 */
#include "setup/SetupDlg.h"

#include "common/base/Log.h"
#include "common/base/PathHelper.h"
#include "common/base/PostedRecord.h"
#include "common/base/ProcessHelper.h"
#include "common/dialog/MsgBoxDlg.h"
#include "common/http/HttpMgr.h"
#include "common/install/CreatedFolders.h"
#include "common/install/ProductFiles.h"
#include "common/install/RegSettings.h"
#include "common/install/SystemHelpers.h"
#include "setup/InstallIni.h"
#include "setup/InstallStatistics.h"

#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <fstream>
#include <iterator>
#include <vector>

using namespace DuiLib;

namespace
{
// Window size in pixels; kExtendedHeight is used only while page 0 shows the path row.
constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kExtendedHeight = 440;
// The byte size handed to the registry read: 260 two-byte characters, 520 bytes.
constexpr DWORD kRegReadBytes = 260 * 2;
constexpr const wchar_t* kTitle = L"提示";

// A read cursor over a byte buffer for the rich edit's stream; offset runs from 0 up to size and
// never past it.
struct RichEditSource
{
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
};

// EDITSTREAM callback: copies the smaller of what is left and what was asked for, then advances
// offset. Once offset reaches size it reports 0 bytes, which ends the stream; for example 5000
// bytes read 4096 at a time give 4096, 904, then 0. Returning 0 means no error.
DWORD ReadSource(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* got)
{
    auto* source = reinterpret_cast<RichEditSource*>(cookie);
    const std::size_t left = source->size - source->offset;
    const std::size_t count = std::min<std::size_t>(left, static_cast<std::size_t>(wanted));
    std::copy_n(source->data + source->offset, count, buffer);
    source->offset += count;
    *got = static_cast<LONG>(count);
    return 0;
}

// The source lives on this stack frame; StreamIn reads it completely before returning.
// SFF_SELECTION puts the text in place of the current selection.
void StreamInto(CRichEditUI* edit, int format, const unsigned char* data, std::size_t size)
{
    RichEditSource source{data, size, 0};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, &ReadSource};
    edit->StreamIn(format | SFF_SELECTION, stream);
}

// True when no entry other than "." and ".." is reported for the folder.
bool IsEmptyFolder(const std::wstring& folder)
{
    bool empty = true;
    ForEachDirectoryEntry(folder + L"/*", [&](const _wfinddata_t& entry) {
        const std::wstring name = entry.name;
        if (name != L"." && name != L"..")
            empty = false;
    });
    return empty;
}

// Appends the product folder name unless the path already ends with it, adding a '/' first when
// needed: "/opt" becomes "/opt/" followed by kDefaultAppName. The check is on the trailing
// characters only, not on a whole folder name.
std::wstring WithProductFolder(std::wstring path)
{
    if (EndsWith(path, kDefaultAppName))
        return path;
    if (path.empty() || path.back() != L'/')
        path += L'/';
    return path + kDefaultAppName;
}
} // namespace

// Routes every click notification to OnClick.
DUI_BEGIN_MESSAGE_MAP(CSetupDlg, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, CSetupDlg::OnClick)
DUI_END_MESSAGE_MAP()

bool LoadRichEditFile(CRichEditUI* edit, const wchar_t* path)
{
    // The wide name is converted to UTF-8 for the stream. False for a null control or a file that
    // cannot be opened; a name ending neither in ".txt" nor ".rtf" streams nothing and still gives
    // true.
    const std::wstring name = path;
    std::ifstream file(platform::ToUtf8(name), std::ios::binary);
    if (edit == nullptr || !file)
        return false;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    if (EndsWith(name, L".txt"))
        StreamInto(edit, SF_TEXT, bytes.data(), bytes.size());
    else if (EndsWith(name, L".rtf"))
        StreamInto(edit, SF_RTF, bytes.data(), bytes.size());
    return true;
}

// The buffer is always read as RTF; a null control or buffer does nothing.
void LoadRichEditBuffer(CRichEditUI* edit, const unsigned char* data, unsigned size)
{
    if (edit != nullptr && data != nullptr)
        StreamInto(edit, SF_RTF, data, size);
}

// The manager exists for the window's whole life, so OnClose can ask it whether the worker runs.
CSetupDlg::CSetupDlg() : CProgramDlg(L"SetupDlg"), m_pInstallMgr(std::make_unique<CInstallMgr>()) {}

CSetupDlg::~CSetupDlg()
{
    // Destroys the manager before the rest of the window's members, so its destructor deals with a
    // worker that still runs.
    m_pInstallMgr.reset();
}

void CSetupDlg::InitWindow()
{
    InitProgramWindow();
    m_pMainTab = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(L"mainTab"));
    m_pCloseBtn = m_PaintManager.FindControl(L"closeBtn");
    m_pMinBtn = m_PaintManager.FindControl(L"minBtn");
    m_pEditPath = dynamic_cast<CEditUI*>(m_PaintManager.FindControl(L"editPath"));
    m_pCkOk = dynamic_cast<CCheckBoxUI*>(m_PaintManager.FindControl(L"ckOk"));
    m_pInstProgress = dynamic_cast<CProgressUI*>(m_PaintManager.FindControl(L"instProgress"));
    m_pBtnExtend = m_PaintManager.FindControl(L"btnExtend");
    m_pLayoutPath = m_PaintManager.FindControl(L"layout_path");
    // The agreement box starts ticked.
    if (m_pCkOk != nullptr)
        m_pCkOk->Selected(true);
    // Set before any install can start: the worker posts its records to this window.
    g_hSetupWnd = m_hWnd;
    // An empty result makes GetInstallPath propose a folder instead.
    m_strInstallPath = RegisteredInstallDir();
    if (m_pEditPath != nullptr)
        m_pEditPath->SetText(GetInstallPath().c_str());
    ShowPage(0);
    LoadProtocol();
}

// Empty when nothing is registered or the registered folder is no longer a directory.
std::wstring CSetupDlg::RegisteredInstallDir()
{
    const std::wstring registered = ReadProductRegValue(L"installDir", kRegReadBytes);
    return !registered.empty() && IsDirectory(registered) ? registered : std::wstring();
}

// The proposal is made once and kept in m_strInstallPath; when the programs folder cannot be found
// it stays empty and the edit box is left blank.
std::wstring CSetupDlg::GetInstallPath()
{
    if (m_strInstallPath.empty())
    {
        wchar_t folder[MAX_PATH] = {};
        // Without a programs folder nothing is proposed: "/Pictavo" would be a folder of the
        // whole system. Nothing is made yet: the folders come when the install starts, so that
        // they are known as the setup's own (and a setup closed before leaves none).
        const int csidl = IsWow64() ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES;
        if (SHGetSpecialFolderPathW(nullptr, folder, csidl, FALSE))
            m_strInstallPath = Join(folder, kDefaultAppName);
    }
    return m_strInstallPath;
}

// Only page 0 can take the extended height, and only while m_bExtended is set; every other page
// uses kHeight. The window keeps its position and z-order.
void CSetupDlg::ShowPage(int page)
{
    if (m_pMainTab != nullptr)
        m_pMainTab->SelectItem(page);
    int height = kHeight;
    if (page == 0 && m_pBtnExtend != nullptr && m_pLayoutPath != nullptr)
    {
        const wchar_t* image = m_bExtended ? L"shrink.png" : L"extend.png";
        m_pBtnExtend->SetBkImage((std::wstring(L"file='") + image + L"' dest='94,2,118,26'").c_str());
        m_pLayoutPath->SetVisible(m_bExtended);
        if (m_bExtended)
            height = kExtendedHeight;
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, kWidth, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The progress page always opens at 0, before the first record comes in.
    if (page == 2 && m_pInstProgress != nullptr)
        m_pInstProgress->SetValue(0);
}

void CSetupDlg::Notify(TNotifyUI& msg)
{
    CWinBaseEx::Notify(msg);
}

void CSetupDlg::OnClick(TNotifyUI& msg)
{
    const CDuiString name = msg.pSender->GetName();
    // The caption buttons (close, minimize) are handled first.
    if (OnCaptionButton(name))
        return;
    if (name == L"btnExtend")
    {
        m_bExtended = !m_bExtended;
        ShowPage(0);
    }
    else if (name == L"btnBack")
    {
        // Going back from the protocol page always collapses the path row.
        m_bExtended = false;
        ShowPage(0);
    }
    else if (name == L"btnProtocal")
        ShowPage(1);
    else if (name == L"btnInstall")
        OnInstall();
    else if (name == L"btnStartExe")
        OnStartExe();
    else if (name == L"btnSelPath")
        OnSelectPath();
    else if (name == L"ckOk" && m_pCkOk != nullptr)
    {
        // The click comes before the box changes: the button follows the state it will have.
        if (CControlUI* install = m_PaintManager.FindControl(L"btnInstall"))
            install->SetEnabled(!m_pCkOk->IsSelected());
    }
}

// "Ours" means the registered folder is this folder and PathExists reports the main program there
// with 0. In that case the folders recorded by the first setup replace created, so the uninstaller
// keeps them. A new, ours or empty folder is accepted without a question; any other asks yes or
// no.
bool CSetupDlg::ConfirmFolder(const std::wstring& folder, bool existed, std::vector<std::wstring>& created)
{
    const std::wstring registered = ReadProductRegValue(L"installDir", kRegReadBytes);
    const bool ours = registered == folder && PathExists(Join(folder, ProductFiles::kMainProgram), 0) == 0;
    // Over an install of ours, the folders the first setup made stay on record.
    if (ours)
        created = ReadCreatedFolders(folder);
    if (!existed || ours || IsEmptyFolder(folder))
        return true;
    return CMsgBoxDlg::ShowMsgBox(m_hWnd, kTitle,
                                  L"所选文件夹已存在，其中的同名文件将被覆盖。\n确定要安装到该文件夹吗?",
                                  MSGBOX_YESNO) == MSGBOX_IDYES;
}

// Page 0 is collapsed, then the typed text is checked: it must start with '/', and the product
// folder is appended. MissingFolders is worked out before anything is made, so that on each
// refusal below exactly those folders can be removed again.
void CSetupDlg::OnInstall()
{
    ShowPage(0);
    const std::wstring typed = m_pEditPath != nullptr ? m_pEditPath->GetText().GetData() : L"";
    // Only an absolute folder is a place: a relative one would land beside the setup.
    const std::wstring folder =
        typed.empty() || typed.front() != L'/' ? std::wstring() : WithProductFolder(typed);
    const bool existed = !folder.empty() && IsDirectory(folder);
    // What this setup makes goes again on every way out before the install.
    const std::vector<std::wstring> missing = MissingFolders(folder);
    // A folder that could not be made may have been made in part: only the missing folders that
    // now exist are removed, and the edit box returns to the proposal.
    if (folder.empty() || (!existed && !CreateDirectoryTree(folder)))
    {
        RemoveEmptyFolders(ExistingFolders(missing));
        CMsgBoxDlg::ShowMsgBox(m_hWnd, kTitle, L"安装目录无效，请重新指定!", MSGBOX_OK);
        if (m_pEditPath != nullptr)
            m_pEditPath->SetText(GetInstallPath().c_str());
        return;
    }
    m_strInstallPath = folder;

    // The question differs by whether the earlier install is in this same folder (overwrite) or in
    // another one (continue). Declining removes what this setup made and closes the window.
    const std::wstring registered = ReadProductRegValue(L"installDir", kRegReadBytes);
    if (!registered.empty() && PathExists(Join(registered, ProductFiles::kMainProgram), 0) == 0)
    {
        const wchar_t* question = registered == folder ? L"您计算机已经安装过\n确定要覆盖安装吗?"
                                                       : L"您计算机已经安装过，确定要继续安装吗?";
        if (CMsgBoxDlg::ShowMsgBox(m_hWnd, kTitle, question, MSGBOX_YESNO) != MSGBOX_IDYES)
        {
            RemoveEmptyFolders(missing);
            Close(1);
            return;
        }
    }
    // Starts as the folders made here; ConfirmFolder may replace it with the recorded list.
    // Declining there returns to page 0.
    std::vector<std::wstring> created = missing;
    if (!ConfirmFolder(folder, existed, created))
        return;

    // Both shortcut options are always on. The folder, options and made folders are set before the
    // thread starts, since the worker reads them; page 2 is shown first so its bar is reset before
    // the first record.
    m_pInstallMgr->SetShortcutOptions(true, true);
    m_pInstallMgr->SetInstallDir(m_strInstallPath);
    m_pInstallMgr->SetCreatedFolders(created);
    ShowPage(2);
    m_pInstallMgr->BeginInstallThread();
}

// The chosen folder gets the product folder appended; nothing is made here, only the edit box
// changes. The item list from the browser is freed whether or not a path came from it.
void CSetupDlg::OnSelectPath()
{
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.pszDisplayName = display;
    info.lpszTitle = L"从下面选文件夹目录:";
    info.ulFlags = BIF_RETURNFSANCESTORS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr)
        return;
    wchar_t path[MAX_PATH] = {};
    const BOOL found = SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    if (!found || !IsDirectory(path))
        return;
    std::wstring folder = path;
    m_strInstallPath = folder + (folder.back() == L'/' ? L"" : L"/") + kDefaultAppName;
    if (m_pEditPath != nullptr)
        m_pEditPath->SetText(m_strInstallPath.c_str());
}

// The window hides first, then the installed main program starts from the install folder with its
// name quoted, and the setup closes with 1.
void CSetupDlg::OnStartExe()
{
    ::ShowWindow(m_hWnd, SW_HIDE);
    std::wstring commandLine = platform::QuoteProgramName(Join(m_strInstallPath, ProductFiles::kMainProgram));
    StartProcess(nullptr, commandLine.data(), true);
    Close(1);
}

// The protocol comes from protocol.rtf in the resource folder when no resource zip is set,
// otherwise from the zip.
void CSetupDlg::LoadProtocol()
{
    auto* edit = dynamic_cast<CRichEditUI*>(m_PaintManager.FindControl(L"editProtocal"));
    if (!CPaintManagerUI::IsResourceZipSet())
    {
        const std::wstring path =
            std::wstring(CPaintManagerUI::GetResourcePath().GetData()) + L"protocol.rtf";
        LoadRichEditFile(edit, path.c_str());
        return;
    }
    std::vector<BYTE> buffer;
    if (CRenderEngine::LoadBuffer(L"protocol.rtf", buffer))
        LoadRichEditBuffer(edit, buffer.data(), static_cast<unsigned>(buffer.size()));
}

LRESULT CSetupDlg::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    return SwallowBackspace(wParam, bHandled);
}

// While the worker runs, the close is marked handled and the window stays open.
LRESULT CSetupDlg::OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    if (m_pInstallMgr->IsRunning())
    {
        LOG_INFO(L"CSetupDlg::OnClose", L"close refused while installing");
        bHandled = TRUE;
        return 0;
    }
    return CProgramDlg::OnClose(uMsg, wParam, lParam, bHandled);
}

// Progress records are taken here; every other message goes to the base.
LRESULT CSetupDlg::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    if (uMsg == WM_INSTALL_PROGRESS)
        return OnInstallProgress(wParam);
    return CProgramDlg::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

// The version is always sent, the channel only on success. The OS code stays 0 when the query
// writes nothing.
void CSetupDlg::SendStatistics(const InstallProgressRecord& record, bool success)
{
    InstallStatisticsInfo info;
    info.success = success;
    info.message = record.message;
    unsigned code = 0;
    QueryOSVersionCode(&code);
    info.osCode = static_cast<int>(code);
    info.machineId = g_strMachineId;
    info.version = ReadInstallVersion();
    if (success)
        info.channel = ReadInstallChannel();
    SendInstallStatistics(CHttpMgr::GetInstance(), m_hWnd, info);
}

// TakeRecord takes ownership of the record whose address came in wParam, and the unique_ptr
// deletes it on return; a null record is ignored. Every path returns 1.
LRESULT CSetupDlg::OnInstallProgress(WPARAM wParam)
{
    const std::unique_ptr<InstallProgressRecord> record = TakeRecord<InstallProgressRecord>(wParam);
    if (record == nullptr)
        return 1;
    if (record->error == 0)
    {
        if (m_pInstProgress != nullptr)
            m_pInstProgress->SetValue(record->percent);
        // A record at 100 or more ends the install: success statistics, then the done page.
        if (record->percent >= 100)
        {
            SendStatistics(*record, true);
            ShowPage(3);
        }
        return 1;
    }
    // Failure statistics are sent only once the worker has made the machine id, which is empty
    // before that.
    m_bFailed = true;
    if (!g_strMachineId.empty())
        SendStatistics(*record, false);
    if (CControlUI* tip = m_PaintManager.FindControl(L"labelInstallTip"))
        tip->SetText(record->message.c_str());
    // The worker has ended with this record; the user learns why and may close the window.
    CMsgBoxDlg::ShowMsgBox(m_hWnd, kTitle, record->message.c_str(), MSGBOX_OK);
    return 1;
}
