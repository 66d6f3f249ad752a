#include "update/UpdateDlg.h"

#include "common/base/Log.h"
#include "common/base/PathHelper.h"
#include "common/base/PostedRecord.h"
#include "common/base/ProcessHelper.h"
#include "common/install/ProductFiles.h"

#include "platform/Win32.h"

namespace
{
// Log tags of steps whose work is spread over several functions: each of them logs under
// the step's name, written here once.
constexpr const wchar_t* kStartUpdateThread = L"CUpdateMgr::StartUpdateThread";
} // namespace

using namespace DuiLib;

namespace
{
// After a failure the window is raised again and again until it is closed: without a window
// manager "keep above" is only a hint, and the restarted Pictavo's window would cover the
// failure. A raise of the topmost window changes nothing.
constexpr UINT_PTR kRaiseTimer = 0x5550;
constexpr UINT kRaiseEveryMs = 250;
} // namespace

DUI_BEGIN_MESSAGE_MAP(CUpdateDlg, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, CUpdateDlg::OnClick)
DUI_END_MESSAGE_MAP()

CUpdateDlg::CUpdateDlg() : CProgramDlg(L"UpdateDlg") {}

CUpdateDlg::~CUpdateDlg()
{
    StopWorker();
}

// Closing while the package is applied waits for the file in hand and the restore of the old
// version: the process never ends with the install folder half replaced.
void CUpdateDlg::StopWorker()
{
    g_hUpdateWnd = nullptr;
    g_bUpdateStop = true;
    m_worker.Join();
}

void CUpdateDlg::InitWindow()
{
    InitProgramWindow();
    g_hUpdateWnd = m_hWnd;
    m_pTxtStatus = m_PaintManager.FindControl(L"txtStatus");
    m_strMainExePath = m_strMainExeDir;
    LOG_INFO(kStartUpdateThread, L"%s 启动线程下载升级包", kStartUpdateThread);
    CUpdateMgr* const manager = m_pUpdateMgr;
    if (!m_worker.Start([manager](const std::stop_token&) { CUpdateMgr::DownFileThreadProc(manager); }))
        LOG_ERROR(kStartUpdateThread, L"%s 创建线程失败", kStartUpdateThread);
}

LRESULT CUpdateDlg::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    if (uMsg == WM_TIMER && wParam == kRaiseTimer)
    {
        SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    }
    if (uMsg != WM_UPDATE_STATUS)
        return CProgramDlg::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    bHandled = TRUE;
    OnStatus(TakeRecord<UpdateStatusRecord>(wParam).get());
    return 0;
}

void CUpdateDlg::OnStatus(UpdateStatusRecord* record)
{
    if (record == nullptr || m_pTxtStatus == nullptr)
        return;
    if (record->type == UPDATE_STATUS_STEP)
        m_pTxtStatus->SetText(record->text.c_str());
    else if (record->type == UPDATE_STATUS_FAILED)
        OnFailed(record->text);
    else if (record->type == UPDATE_STATUS_DONE)
    {
        m_pTxtStatus->SetText(L"升级完成");
        ShowWindow(false);
        StartMainExe();
        Close(1);
    }
}

// The old version is whole again: the user gets it back, and the failure stays in front of it
// until the user has read it and closes the window.
void CUpdateDlg::OnFailed(const std::wstring& text)
{
    m_pTxtStatus->SetText(text.c_str());
    // The bar has no frame of its own: its close glyph is the mouse's way to close it.
    if (CControlUI* close = m_PaintManager.FindControl(L"closeBtn"))
        close->SetVisible(true);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    StartMainExe(false);
    ::SetTimer(m_hWnd, kRaiseTimer, kRaiseEveryMs, nullptr);
}

void CUpdateDlg::StartMainExe(bool updated)
{
    const std::wstring program = Join(m_strMainExeDir, ProductFiles::kMainProgram);
    std::wstring command = platform::BuildCommandLine({program, L"-run", L"update"});
    if (updated)
        LOG_INFO(L"CUpdateDlg::StartMainExe", L"%s 解压升级包成功启动主进程 reason=[%s]",
                 L"CUpdateDlg::StartMainExe", command.c_str());
    else
        LOG_INFO(L"CUpdateDlg::StartMainExe", L"%s update failed, starting the installed version again [%s]",
                 L"CUpdateDlg::StartMainExe", command.c_str());
    // The program is named apart from the command line: a folder name may hold a double quote,
    // which no quoting of the first word can carry.
    StartProcess(program.c_str(), command.data(), true);
}

LRESULT CUpdateDlg::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    return SwallowBackspace(wParam, bHandled);
}

void CUpdateDlg::OnClick(TNotifyUI& msg)
{
    if (msg.pSender != nullptr)
        OnCaptionButton(msg.pSender->GetName());
}
