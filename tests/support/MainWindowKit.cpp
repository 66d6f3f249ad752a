/*
 * Drives a real CMainDlg in a gtest fixture. SetUp creates the window with output sent to a
 * private temporary folder, and TearDown closes the toasts and destroys the window. Both clear
 * g_bAppExit and any pending quit message, so one test's shutdown cannot reach the next. Helpers
 * find controls by name in the window's paint manager, click them and pump messages, and make
 * image files with ImageMagick's convert to feed the window's file intake.
 */
#include "tests/support/MainWindowKit.h"

#include "main/controls/LineListUI.h"
#include "main/windows/TipsDlg.h"

#include "platform/Window.h"

#include <cstdlib>

using namespace DuiLib;

namespace mainwndtest
{
std::vector<std::wstring> OpenToasts()
{
    std::vector<std::wstring> texts;
    // A tip without a tipsLabel control adds no text.
    for (CTipsDlg* tip : g_vecTips)
    {
        if (CControlUI* label = tip->GetPaintManager().FindControl(L"tipsLabel"))
            texts.emplace_back(label->GetText().GetData());
    }
    return texts;
}

std::string MakeImage(const std::string& path, const std::string& spec)
{
    const std::string command = "convert " + spec + " '" + path + "' 2>/dev/null";
    // A failed convert fails the test and shows the command, yet the path is still returned, so
    // the caller goes on with a file that may not exist.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

void MainWindowTest::SetUp()
{
    g_bAppExit = false;
    TakeQuitMessage();
    m_dlg = new CMainDlg;
    m_hwnd = m_dlg->Create(nullptr, L"Pictavo", 0x10CF0000, 0x60000, 0, 0, 720, 470);
    ASSERT_NE(m_hwnd, nullptr);
    m_dlg->SetOutDir(testsupport::Wide(m_out.path()));
    Pump();
}

void MainWindowTest::TearDown()
{
    CloseAllTips();
    if (::IsWindow(m_hwnd))
        ::DestroyWindow(m_hwnd); // the window object deletes itself
    TakeQuitMessage();
    g_bAppExit = false;
}

CControlUI* MainWindowTest::Control(LPCTSTR name)
{
    return m_dlg->GetPaintManager().FindControl(name);
}

bool MainWindowTest::Click(CControlUI* control)
{
    if (!dialogtest::ClickControl(m_hwnd, control))
        return false;
    Pump();
    return true;
}

CControlUI* MainWindowTest::RowControl(int tab, int row, LPCTSTR name)
{
    CLineListUI* list = m_dlg->GetTabList(tab);
    // A missing tab list or row gives nullptr, not a crash.
    CControlUI* line = list != nullptr ? list->GetItemAt(row) : nullptr;
    return line != nullptr ? m_dlg->GetPaintManager().FindSubControlByName(line, name) : nullptr;
}

std::vector<std::wstring> MainWindowTest::AddImages(int tab, int count, const std::string& ext)
{
    std::vector<std::wstring> paths;
    for (int i = 0; i < count; ++i)
    {
        // For example, tab 1, i 2 and ext "png" give "in1_2.png", so names differ across tabs and
        // calls within one test folder.
        const std::string path = m_dir / ("in" + std::to_string(tab) + "_" + std::to_string(i) + "." + ext);
        paths.push_back(testsupport::Wide(MakeImage(path)));
    }
    // Pump after AddFiles lets the window handle the messages the intake posted before the caller
    // looks at the list.
    m_dlg->AddFiles(tab, paths);
    Pump();
    return paths;
}
} // namespace mainwndtest
