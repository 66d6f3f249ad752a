/*
 * Helpers that drive a real main window in the intake tests. MainWindow creates the dialog with no
 * file-dialog answer set, and pumps messages after each action so the window has handled it before
 * the test checks anything. ConfigIniGuard makes parallel test processes take turns on the
 * config.ini beside the program: it takes an exclusive flock on a side lock file, and restores or
 * removes the file when it goes. UseDocumentsFolder points the XDG documents folder at a folder
 * under HOME.
 */
#include "tests/main/windows/intake/IntakeKit.h"

#include "common/base/PathHelper.h"
#include "main/controls/LineListUI.h"
#include "main/windows/TipsDlg.h"

#include "platform/Dialogs.h"
#include "platform/Drop.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace intaketest
{
namespace
{
constexpr DWORD kMainStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
} // namespace

MainWindow::MainWindow()
{
    // Clears any answer an earlier test left, so a dialog this window opens before a test sets an
    // answer comes back cancelled.
    platform::headless::SetFileDialogAnswer(std::nullopt);
    m_dlg = new CMainDlg; // deletes itself when its window is gone
    // A fixed 1000 by 640 window at the origin; Drop injects at (300, 300), which lies inside it.
    m_hwnd = m_dlg->Create(nullptr, L"Pictavo", kMainStyle, 0, 0, 0, 1000, 640);
    dialogtest::Pump();
}

MainWindow::~MainWindow()
{
    // Open tips are closed first, then the main window; the final Pump lets the destroy messages
    // run so the dialog deletes itself before the next test.
    CloseAllTips();
    if (::IsWindow(m_hwnd))
        ::DestroyWindow(m_hwnd);
    dialogtest::Pump();
}

std::vector<std::wstring> MainWindow::Paths(int tab)
{
    std::vector<std::wstring> paths;
    // Items in the tab's storage order; RowPaths gives the order the list shows, so a test can
    // compare the two.
    for (const std::unique_ptr<FileItem>& item : m_dlg->GetTabItems(tab))
        paths.push_back(item->m_strPath);
    return paths;
}

std::vector<std::wstring> MainWindow::RowPaths(int tab)
{
    std::vector<std::wstring> paths;
    CLineListUI* list = m_dlg->GetTabList(tab);
    FileItem* item = nullptr;
    // GetLineItem returns false past the last row, which ends the loop; a row without an item is
    // recorded as a marker text so a mismatch shows in the test output.
    for (int row = 0; list->GetLineItem(row, &item); ++row)
        paths.push_back(item != nullptr ? item->m_strPath : L"<no item>");
    return paths;
}

bool MainWindow::HintVisible(int tab)
{
    // Indexed by tab number, so tab must be 0, 1 or 2. The tab is selected first so the hint is
    // checked on the page actually shown.
    static const wchar_t* const kHints[] = {L"nc_btn_drag", L"hc_btn_drag", L"cc_btn_drag"};
    m_dlg->m_pConvTab->SelectItem(tab);
    DuiLib::CControlUI* hint = m_dlg->GetPaintManager().FindControl(kHints[tab]);
    return hint != nullptr && hint->IsVisible();
}

bool MainWindow::ClickRow(int tab, int row, LPCTSTR name)
{
    DuiLib::CControlUI* line = m_dlg->GetTabList(tab)->GetItemAt(row);
    DuiLib::CControlUI* button =
        line != nullptr ? m_dlg->GetPaintManager().FindSubControlByName(line, name) : nullptr;
    if (button == nullptr)
        return false;
    // The click as the button reports it: the row's buttons can lie beyond the list's width.
    m_dlg->m_pConvTab->SelectItem(tab);
    // The click is sent as a notification straight to the button rather than as a mouse event at
    // coordinates.
    m_dlg->GetPaintManager().SendNotify(button, DUI_MSGTYPE_CLICK);
    dialogtest::Pump();
    return true;
}

bool MainWindow::Drop(const std::vector<std::wstring>& paths)
{
    // Returns false when the headless hook does not take the drop; nothing is pumped in that case.
    if (!platform::headless::InjectDrop(m_hwnd, paths, POINT{300, 300}))
        return false;
    dialogtest::Pump();
    return true;
}

std::wstring LastToast()
{
    // The last element of g_vecTips is treated as the newest toast; with none open the result is
    // empty.
    if (g_vecTips.empty())
        return {};
    DuiLib::CControlUI* label = g_vecTips.back()->GetPaintManager().FindControl(L"tipsLabel");
    return label != nullptr ? std::wstring(label->GetText().GetData()) : std::wstring();
}

ConfigIniGuard::ConfigIniGuard() : m_path(testsupport::Narrow(GetModuleDir()) + "/config.ini")
{
    // If the lock file cannot be opened, the guard runs without a lock. flock blocks until any
    // other test process closes its descriptor, which the destructor does last.
    m_lock = ::open((m_path + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_EX);
    // Both whether the file existed and its contents are kept, so the destructor can either write
    // them back or remove a file the test created.
    m_existed = testsupport::Exists(m_path);
    m_saved = testsupport::ReadFile(m_path);
    // Each test starts without config.ini beside the program.
    std::filesystem::remove(m_path);
}

ConfigIniGuard::~ConfigIniGuard()
{
    if (m_existed)
        testsupport::WriteFile(m_path, m_saved);
    else
        std::filesystem::remove(m_path);
    if (m_lock >= 0)
        ::close(m_lock);
}

std::string UseDocumentsFolder(const std::string& name)
{
    // Both HOME and XDG_CONFIG_HOME must be set; a null result from getenv cannot build a
    // std::string.
    const std::string home = std::getenv("HOME");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::create_directories(config);
    // $HOME is written literally into user-dirs.dirs, for the reader of that file to expand.
    testsupport::WriteFile(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/" + name + "\"\n");
    const std::string folder = testsupport::Join(home, name);
    std::filesystem::create_directories(folder);
    return folder;
}
} // namespace intaketest
