// The main window on its real embedded skin: the layout it promises, the routes of clicks,
// notifications and private messages, the output-type guard, and how the program ends.
#include "tests/support/MainWindowKit.h"

#include "common/dialog/SingleInstance.h"
#include "common/http/HttpMgr.h"
#include "main/controls/LineListUI.h"
#include "main/convert/MagickDriver.h"
#include "main/convert/OutputType.h"
#include "main/windows/SettingDlg.h"
#include "main/windows/TipsDlg.h"

#include "platform/Dialogs.h"
#include "platform/Drop.h"
#include "platform/WindowFinder.h"
#include "ui/ComboUI.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>

using namespace DuiLib;
using namespace mainwndtest;

namespace
{
const wchar_t* const kModifyRefused = L"正在处理数据中，请稍后修改...";

// Casts without checking the type, so callers must pass an option (radio) control. Every use in
// this file passes one found by its name.
bool IsSelected(CControlUI* option)
{
    return static_cast<COptionUI*>(option)->IsSelected();
}

// A stand-in for the desktop's opener: records the target it was given.
class RecordingOpener
{
public:
    // Writes a small shell script that appends its first argument to the log, one line per call,
    // and installs it as the platform's opener. Every path or address the window opens then lands
    // in the log instead of a desktop program. Both files live in the given TempDir.
    explicit RecordingOpener(const testsupport::TempDir& dir) : m_log(dir / "opened.txt")
    {
        const std::string script = dir / "opener.sh";
        // printf '%s\n' writes the target exactly as given plus one newline, so counting newlines
        // counts opens.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_log << "'\n";
        // owner_all gives the owner read, write and execute and sets the other bits to none;
        // without the execute bit the opener could not be started.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        platform::SetShellOpener(testsupport::Wide(script));
    }
    // Clears the opener so a later test does not start this script after its folder is gone.
    ~RecordingOpener() { platform::SetShellOpener(L""); }
    // The targets opened so far, waiting a little for the detached opener to write.
    std::string Opened(size_t atLeast = 1) const
    {
        // The whole log is read again on each poll. Whatever was read last is returned even when
        // the 5000 ms run out, so callers check the content themselves, as the exact count check
        // further down does.
        std::string text;
        PumpUntil(
            [&] {
                std::ifstream in(m_log);
                text.assign(std::istreambuf_iterator<char>(in), {});
                // For example, atLeast = 2 waits for two newline-terminated targets, the two the
                // "opener.sh" calls below produce.
                return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= atLeast;
            },
            5000);
        return text;
    }

private:
    std::string m_log;
};
} // namespace

// ---- The skin --------------------------------------------------------------------------------

TEST_F(MainWindowTest, SkinGivesTheFixedSizeAndEveryNamedControl)
{
    // The outer window rectangle must match the skin's fixed size of 1000 by 640.
    RECT rc{};
    ::GetWindowRect(m_hwnd, &rc);
    EXPECT_EQ(rc.right - rc.left, 1000);
    EXPECT_EQ(rc.bottom - rc.top, 640);
    // The masked style bits must all be clear; the message names what they mean.
    EXPECT_EQ(::GetWindowLongW(m_hwnd, GWL_STYLE) & 0x50000, 0) << "neither maximisable nor resizable";
    // The global main-window handle must be this window's, since other code reaches the window
    // through it.
    EXPECT_EQ(g_hMainWnd, m_hwnd);

    // Every control below is looked up by name in the built skin; a missing name fails with that
    // name printed.
    for (LPCTSTR name : {L"title",        L"btn_mycenter", L"btn_login",   L"btn_contact", L"btn_help",
                         L"minBtn",       L"closeBtn",     L"main_tab",    L"op_normal",   L"op_heic",
                         L"op_compress",  L"conv_tab",     L"version_txt", L"wkePay",      L"load_layout",
                         L"loadErrorImg", L"loadingAnim",  L"loadingTxt",  L"btnRefresh",  L"btn_back"})
        EXPECT_NE(Control(name), nullptr) << testsupport::Narrow(name);
    // The start state the skin gives this button: hidden, with its text and its background image.
    EXPECT_FALSE(Control(L"btn_mycenter")->IsVisible());
    EXPECT_EQ(Control(L"btn_mycenter")->GetText(), L"我是xxxxxxxxx");
    EXPECT_EQ(std::wstring(Control(L"btn_mycenter")->GetBkImage()),
              L"file='default_title.png' dest='0,0,30,30'");
    // rfind(..., 0) == 0 is a starts-with check: the version text begins with a fixed prefix
    // followed by the version.
    EXPECT_EQ(std::wstring(Control(L"version_txt")->GetText().GetData()).rfind(L"当前版本：", 0), 0u);

    // Each of the three conversion pages repeats one control set under its own prefix; joining
    // prefix and suffix gives names such as "hc_btn_clear".
    for (const std::wstring prefix : {L"nc_", L"hc_", L"cc_"})
    {
        for (const wchar_t* suffix : {L"list", L"btn_drag", L"btn_add_file", L"btn_add_folder", L"btn_clear",
                                      L"radio_png", L"radio_jpg", L"radio_bmp", L"edit_path",
                                      L"btn_modify_path", L"btn_start_conv", L"btn_cancel_conv"})
            EXPECT_NE(Control((prefix + suffix).c_str()), nullptr) << testsupport::Narrow(prefix + suffix);
        // PNG is each page's selected option at start, and every path field shows the fixture's
        // output folder m_out.
        EXPECT_TRUE(IsSelected(Control((prefix + L"radio_png").c_str())));
        EXPECT_EQ(Control((prefix + L"btn_start_conv").c_str())->GetText(), L"开始转换");
        EXPECT_FALSE(Control((prefix + L"btn_cancel_conv").c_str())->IsVisible());
        EXPECT_EQ(Control((prefix + L"edit_path").c_str())->GetText(),
                  testsupport::Wide(m_out.path()).c_str());
    }
    // The tab's list answers for the "LineList" interface, so it is that list type and not a plain
    // one.
    EXPECT_NE(m_dlg->GetTabList(TAB_NORMAL)->GetInterface(L"LineList"), nullptr) << "the rows' own list";

    // The drag hint's picture is drawn at the size the hint is shown, so nothing is stretched.
    const TImageInfo* hint = m_dlg->GetPaintManager().GetImageEx(L"drag_hint.png");
    // The hint's image must be loaded under this name, or there is no size to compare.
    ASSERT_NE(hint, nullptr);
    for (LPCTSTR name : {L"nc_btn_drag", L"hc_btn_drag", L"cc_btn_drag"})
    {
        // Each hint's page is shown first, so its controls are laid out before GetPos is read. The
        // ternary picks the page option for each hint name.
        ASSERT_TRUE(Click(name == std::wstring(L"nc_btn_drag")   ? L"op_normal"
                          : name == std::wstring(L"hc_btn_drag") ? L"op_heic"
                                                                 : L"op_compress"));
        const RECT shown = Control(name)->GetPos();
        EXPECT_EQ(hint->nX, shown.right - shown.left) << testsupport::Narrow(name);
        EXPECT_EQ(hint->nY, shown.bottom - shown.top) << testsupport::Narrow(name);
    }
    // Back to the normal page, whose start and cancel buttons are compared next.
    ASSERT_TRUE(Click(L"op_normal"));

    // Start and cancel share one place.
    m_dlg->m_tabs[TAB_NORMAL].m_bConverting = false;
    // Start's position is taken while it is shown. The buttons are then swapped, and NeedUpdate
    // with UpdateWindow forces a new layout so cancel's position is real.
    const RECT start = Control(L"nc_btn_start_conv")->GetPos();
    Control(L"nc_btn_start_conv")->SetVisible(false);
    Control(L"nc_btn_cancel_conv")->SetVisible(true);
    Pump();
    m_dlg->GetPaintManager().NeedUpdate();
    ::UpdateWindow(m_hwnd);
    Pump();
    const RECT cancel = Control(L"nc_btn_cancel_conv")->GetPos();
    // Only left and top are compared: the two buttons share a place, not necessarily a size.
    EXPECT_EQ(start.left, cancel.left);
    EXPECT_EQ(start.top, cancel.top);
}

// ---- Clicks --------------------------------------------------------------------------------

TEST_F(MainWindowTest, SideOptionsTurnTheConversionPagesAlsoWhileATabConverts)
{
    // The flag is set directly with no worker running, to show that page changes are not gated by
    // a running conversion. It is reset at the end so later steps see an idle tab.
    auto* convTab = ControlAs<CTabLayoutUI>(L"conv_tab");
    m_dlg->m_tabs[TAB_NORMAL].m_bConverting = true;
    ASSERT_TRUE(Click(L"op_heic"));
    EXPECT_EQ(convTab->GetCurSel(), TAB_HEIC);
    ASSERT_TRUE(Click(L"op_compress"));
    EXPECT_EQ(convTab->GetCurSel(), TAB_COMPRESS);
    ASSERT_TRUE(Click(L"op_normal"));
    EXPECT_EQ(convTab->GetCurSel(), TAB_NORMAL);
    m_dlg->m_tabs[TAB_NORMAL].m_bConverting = false;
}

TEST_F(MainWindowTest, IntakeButtonsReachTheirTabs)
{
    // b.heic is a copy of the PNG under a .heic name. The HEIC tab's intake is given it, and the
    // test only checks that a row appears.
    const std::string image = MakeImage(m_dir / "a.heic.png");
    const std::string heic = m_dir / "b.heic";
    std::filesystem::copy_file(image, heic);

    // The headless dialog's answer is queued before the click that opens the dialog; the click
    // then receives this list.
    platform::headless::SetFileDialogAnswer(std::vector<std::wstring>{testsupport::Wide(image)});
    ASSERT_TRUE(Click(L"nc_btn_add_file"));
    EXPECT_EQ(m_dlg->GetTabItems(TAB_NORMAL).size(), 1u);
    EXPECT_EQ(platform::headless::LastFileDialog().kind, platform::headless::FileDialogKind::OpenFile);

    ASSERT_TRUE(Click(L"op_heic"));
    platform::headless::SetFileDialogAnswer(std::vector<std::wstring>{testsupport::Wide(heic)});
    // On the HEIC page the drag hint is clickable too, and opens the same file dialog.
    ASSERT_TRUE(Click(L"hc_btn_drag"));
    EXPECT_EQ(m_dlg->GetTabItems(TAB_HEIC).size(), 1u);
    EXPECT_FALSE(Control(L"hc_btn_drag")->IsVisible()) << "the hint goes with the first row";

    ASSERT_TRUE(Click(L"op_compress"));
    // m_dir now holds a.heic.png and b.heic; the compression tab ends with exactly one row from
    // the folder.
    platform::headless::SetFileDialogAnswer(std::vector<std::wstring>{testsupport::Wide(m_dir.path())});
    ASSERT_TRUE(Click(L"cc_btn_add_folder"));
    EXPECT_EQ(platform::headless::LastFileDialog().kind, platform::headless::FileDialogKind::Folder);
    EXPECT_EQ(platform::headless::LastFileDialog().initialDir, testsupport::Wide(std::getenv("HOME")))
        << "a folder to add is looked for from the home folder";
    EXPECT_EQ(m_dlg->GetTabItems(TAB_COMPRESS).size(), 1u) << "the folder's one png";

    ASSERT_TRUE(Click(L"op_normal"));
    // Clearing empties the rows and brings the drag hint back.
    ASSERT_TRUE(Click(L"nc_btn_clear"));
    EXPECT_TRUE(m_dlg->GetTabItems(TAB_NORMAL).empty());
    EXPECT_TRUE(Control(L"nc_btn_drag")->IsVisible());

    // The dialog must open at the current output folder (m_out). The new folder then shows in
    // m_strOutDir and in another page's field, so one click reaches every page.
    testsupport::TempDir other("other");
    platform::headless::SetFileDialogAnswer(std::vector<std::wstring>{other.wpath()});
    ASSERT_TRUE(Click(L"nc_btn_modify_path"));
    EXPECT_EQ(platform::headless::LastFileDialog().initialDir, testsupport::Wide(m_out.path()))
        << "the output folder is changed starting from the current one";
    EXPECT_EQ(m_dlg->m_strOutDir, other.wpath());
    EXPECT_EQ(Control(L"cc_edit_path")->GetText(), other.wpath().c_str());
    // std::nullopt is a cancelled dialog, so later tests that open one change nothing by accident.
    platform::headless::SetFileDialogAnswer(std::nullopt);
}

TEST_F(MainWindowTest, DroppedFilesReachTheCurrentTab)
{
    const std::string image = MakeImage(m_dir / "dropped.jpg");
    // (500, 300) lies inside the 1000 by 640 window. The drop goes to the shown page, the normal
    // one at start.
    ASSERT_TRUE(platform::headless::InjectDrop(m_hwnd, {testsupport::Wide(image)}, POINT{500, 300}));
    // The drop arrives through messages, so the row only exists after pumping.
    ASSERT_TRUE(PumpUntil([&] { return m_dlg->GetTabItems(TAB_NORMAL).size() == 1; }));
    EXPECT_EQ(m_dlg->GetTabItems(TAB_NORMAL)[0]->m_strPath, testsupport::Wide(image));
}

TEST_F(MainWindowTest, StartOnAnEmptyTabOnlyShowsTheToast)
{
    // With no rows, start shows one toast and nothing else: the buttons are not swapped and the
    // tab does not count as converting.
    ASSERT_TRUE(Click(L"nc_btn_start_conv"));
    EXPECT_EQ(OpenToasts(), std::vector<std::wstring>{L"请先添加文件..."});
    EXPECT_TRUE(Control(L"nc_btn_start_conv")->IsVisible());
    EXPECT_FALSE(m_dlg->IsConverting(TAB_NORMAL));
}

TEST_F(MainWindowTest, MinimiseBackAndSitePages)
{
    // The site buttons hand their addresses to the opener, and the recorder logs them.
    RecordingOpener opener(m_dir);
    ASSERT_TRUE(Click(L"btn_contact"));
    ASSERT_TRUE(Click(L"btn_help"));
    const std::string opened = opener.Opened(2);
    // Each with the service query of the installation, as every address of the service.
    const std::string query = "?version=" + testsupport::Narrow(m_dlg->m_strVersion) +
                              "&channel=" + testsupport::Narrow(m_dlg->m_strChannel) +
                              "&machineid=" + testsupport::Narrow(m_dlg->m_strMachineId) + "\n";
    EXPECT_NE(opened.find("/contact" + query), std::string::npos) << opened;
    EXPECT_NE(opened.find("/help" + query), std::string::npos) << opened;
    EXPECT_EQ(opened.rfind("https://", 0), 0u) << opened;

    // The main tab is put on its second page directly, so the back button has something to undo.
    ControlAs<CTabLayoutUI>(L"main_tab")->SelectItem(1);
    Pump();
    ASSERT_TRUE(Click(L"btn_back"));
    EXPECT_EQ(ControlAs<CTabLayoutUI>(L"main_tab")->GetCurSel(), 0);

    ASSERT_TRUE(Click(L"minBtn"));
    // Minimising is checked through the headless window snapshot rather than by asking the window.
    platform::headless::WindowSnapshot snapshot;
    ASSERT_TRUE(platform::headless::Snapshot(m_hwnd, &snapshot));
    EXPECT_TRUE(snapshot.minimized);
    EXPECT_FALSE(g_bAppExit) << "minimising is not leaving";
}

// ---- Rows ----------------------------------------------------------------------------------

TEST_F(MainWindowTest, RowButtonsActOnTheirOwnRowAndAreRefusedWhileTheTabConverts)
{
    // The compression tab's rows show all four buttons.
    ASSERT_TRUE(Click(L"op_compress"));
    // Three image rows go to the compression tab, whose rows carry all four buttons.
    AddImages(TAB_COMPRESS, 3);
    RecordingOpener opener(m_dir);
    // Rows of a finished run, so that every row button shows.
    for (const std::unique_ptr<FileItem>& item : m_dlg->GetTabItems(TAB_COMPRESS))
    {
        // The status is set directly on the items, not through a run. The list is then sorted and
        // pumped before any row button is looked up.
        item->m_nStatus = FILE_DONE;
        item->m_nProgress = 100;
    }
    m_dlg->GetTabList(TAB_COMPRESS)->SortLines();
    Pump();

    // Row 1's four buttons are tried with the tab marked converting. Each must leave its own
    // refusal as the newest toast, and no row may be deleted (the count stays 3).
    m_dlg->m_tabs[TAB_COMPRESS].m_bConverting = true;
    for (auto [name, refusal] :
         {std::pair{L"op_folder", L"正在处理数据中，请稍后打开..."},
          std::pair{L"op_scan", L"正在处理数据中，请稍后查看..."}, std::pair{L"op_setting", kModifyRefused},
          std::pair{L"op_del", L"正在处理数据中，请稍后删除..."}})
    {
        ASSERT_TRUE(Click(RowControl(TAB_COMPRESS, 1, name))) << testsupport::Narrow(name);
        ASSERT_FALSE(OpenToasts().empty());
        EXPECT_EQ(OpenToasts().back(), refusal);
    }
    EXPECT_EQ(m_dlg->GetTabItems(TAB_COMPRESS).size(), 3u);
    m_dlg->m_tabs[TAB_COMPRESS].m_bConverting = false;

    // No output path: nothing to open.
    ASSERT_TRUE(Click(RowControl(TAB_COMPRESS, 0, L"op_scan")));
    ASSERT_TRUE(Click(RowControl(TAB_COMPRESS, 0, L"op_folder")));
    // Row 1 gets a real output file in m_out. Its folder button then opens m_out and its view
    // button opens the file itself.
    m_dlg->GetTabItems(TAB_COMPRESS)[1]->m_strOutPath = testsupport::Wide(MakeImage(m_out / "in2_1.png"));
    ASSERT_TRUE(Click(RowControl(TAB_COMPRESS, 1, L"op_folder")));
    ASSERT_TRUE(Click(RowControl(TAB_COMPRESS, 1, L"op_scan")));
    // Two detached openers: their lines may land in either order.
    const std::string opened = opener.Opened(2);
    EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 2) << opened;
    EXPECT_NE(opened.find(m_out.path() + "\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find((m_out / "in2_1.png") + "\n"), std::string::npos) << opened;

    // The id is kept to prove that the row removed is the one clicked, not merely some row.
    const int deletedId = m_dlg->GetTabItems(TAB_COMPRESS)[1]->m_nId;
    ASSERT_TRUE(Click(RowControl(TAB_COMPRESS, 1, L"op_del")));
    ASSERT_EQ(m_dlg->GetTabItems(TAB_COMPRESS).size(), 2u);
    EXPECT_EQ(m_dlg->GetTabList(TAB_COMPRESS)->GetCount(), 2);
    for (const std::unique_ptr<FileItem>& item : m_dlg->GetTabItems(TAB_COMPRESS))
        EXPECT_NE(item->m_nId, deletedId);
    // After the first delete, two rows remain at 0 and 1; deleting 1 and then 0 empties the tab.
    ASSERT_TRUE(Click(RowControl(TAB_COMPRESS, 1, L"op_del")));
    ASSERT_TRUE(Click(RowControl(TAB_COMPRESS, 0, L"op_del")));
    EXPECT_TRUE(m_dlg->GetTabItems(TAB_COMPRESS).empty());
    EXPECT_FALSE(Control(L"cc_btn_drag")->IsVisible()) << "deleting the last row leaves the hint hidden";
}

namespace
{
// What the user does in the settings dialog once it is open (from a timer, inside its loop).
bool g_confirmSetting = false;
// Counts how many times the timer found the settings dialog shown.
int g_settingSeen = 0;
// Runs from a thread timer while Click is blocked inside the settings dialog's modal loop. That
// loop dispatches the timer, and this plays the user's part.
void CALLBACK ActOnSettingDialog(HWND, UINT, UINT_PTR, DWORD)
{
    const HWND window = ::FindWindowW(L"SettingDlg", nullptr);
    // The timer also fires before the dialog shows and after it closes; those ticks do nothing.
    if (window == nullptr || !::IsWindowVisible(window))
        return;
    // The window object's pointer is read back from GWLP_USERDATA, where the framework keeps it
    // for this window.
    auto* dialog =
        static_cast<CSettingDlg*>(reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA)));
    // 50 and 60 differ from a row's defaults of 100 and 80, so a taken value can be told apart
    // from a kept one.
    dialog->m_item.m_nResize = 50;
    dialog->m_item.m_nQuality = 60;
    ++g_settingSeen;
    // Close code 2 makes the row take the values and 0 leaves them, as the expectations below
    // show.
    dialog->Close(g_confirmSetting ? 2 : 0);
}
} // namespace

TEST_F(MainWindowTest, RowSettingsTakeTheDialogsValuesOnlyWhenConfirmed)
{
    ASSERT_TRUE(Click(L"op_compress"));
    AddImages(TAB_COMPRESS, 1);
    FileItem* item = m_dlg->GetTabItems(TAB_COMPRESS)[0].get();
    // A timer with no window, every 20 ms. It belongs to this thread, so the dialog's modal loop
    // delivers it; it is killed once both openings are done.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &ActOnSettingDialog);

    g_confirmSetting = false;
    ASSERT_TRUE(Click(RowControl(TAB_COMPRESS, 0, L"op_setting")));
    // The cancelled dialog left the row at its defaults.
    EXPECT_EQ(item->m_nResize, 100);
    EXPECT_EQ(item->m_nQuality, 80);

    g_confirmSetting = true;
    ASSERT_TRUE(Click(RowControl(TAB_COMPRESS, 0, L"op_setting")));
    ::KillTimer(nullptr, timer);
    // Two openings were seen, one per click, so each value check follows a real dialog.
    EXPECT_EQ(g_settingSeen, 2);
    EXPECT_EQ(item->m_nResize, 50);
    EXPECT_EQ(item->m_nQuality, 60);
    // After confirming, the dialog window is destroyed, not just hidden.
    EXPECT_EQ(::FindWindowW(L"SettingDlg", nullptr), nullptr) << "the dialog is gone";
}

// ---- Output types --------------------------------------------------------------------------

TEST_F(MainWindowTest, ARowsComboChangesOnlyThatRowUntilTheTabsOptionOverwritesAll)
{
    AddImages(TAB_NORMAL, 2);
    // Row 1's combo set to index 2 changes only row 1; row 0 keeps type 0. Combo indices are
    // output type numbers.
    auto* combo = static_cast<CComboUI*>(RowControl(TAB_NORMAL, 1, L"combo_out_type"));
    ASSERT_NE(combo, nullptr);
    combo->SelectItem(2);
    Pump();
    EXPECT_EQ(m_dlg->GetTabItems(TAB_NORMAL)[0]->m_nOutType, 0);
    EXPECT_EQ(m_dlg->GetTabItems(TAB_NORMAL)[1]->m_nOutType, 2);

    // Allowed while the tab converts: the worker took its copies.
    m_dlg->m_tabs[TAB_NORMAL].m_bConverting = true;
    // A row's combo still works while its tab converts.
    combo->SelectItem(1);
    Pump();
    EXPECT_EQ(m_dlg->GetTabItems(TAB_NORMAL)[1]->m_nOutType, 1);
    m_dlg->m_tabs[TAB_NORMAL].m_bConverting = false;

    // The tab's JPG option sets type 1 on every row and moves each row's combo to match. BMP then
    // does the same with 2.
    ASSERT_TRUE(Click(L"nc_radio_jpg"));
    for (const std::unique_ptr<FileItem>& item : m_dlg->GetTabItems(TAB_NORMAL))
        EXPECT_EQ(item->m_nOutType, 1);
    EXPECT_EQ(static_cast<CComboUI*>(RowControl(TAB_NORMAL, 0, L"combo_out_type"))->GetCurSel(), 1);
    ASSERT_TRUE(Click(L"nc_radio_bmp"));
    EXPECT_EQ(static_cast<CComboUI*>(RowControl(TAB_NORMAL, 1, L"combo_out_type"))->GetCurSel(), 2);
}

TEST_F(MainWindowTest, OutputTypeClickOnAConvertingTabIsSwallowedWithTheToast)
{
    // The refusal guard is per tab: a run on the normal tab does not block the HEIC page's
    // options.
    ASSERT_TRUE(Click(L"op_heic"));
    // Only the normal tab converts: the HEIC tab's option changes.
    m_dlg->m_tabs[TAB_NORMAL].m_bConverting = true;
    ASSERT_TRUE(Click(L"hc_radio_bmp"));
    EXPECT_TRUE(IsSelected(Control(L"hc_radio_bmp")));
    EXPECT_TRUE(OpenToasts().empty());

    m_dlg->m_tabs[TAB_NORMAL].m_bConverting = false;
    m_dlg->m_tabs[TAB_HEIC].m_bConverting = true;
    // With the HEIC tab converting, the click is swallowed. PNG stays unselected, BMP stays
    // selected, and exactly one refusal toast opens.
    ASSERT_TRUE(Click(L"hc_radio_png"));
    EXPECT_FALSE(IsSelected(Control(L"hc_radio_png")));
    EXPECT_TRUE(IsSelected(Control(L"hc_radio_bmp")));
    EXPECT_EQ(OpenToasts(), std::vector<std::wstring>{kModifyRefused});
    // Other controls of the converting tab still take clicks.
    ASSERT_TRUE(Click(L"op_normal"));
    EXPECT_EQ(ControlAs<CTabLayoutUI>(L"conv_tab")->GetCurSel(), TAB_NORMAL);
    m_dlg->m_tabs[TAB_HEIC].m_bConverting = false;
}

TEST_F(MainWindowTest, OutputTypeOfAConvertingTabHoldsOnEveryRoad)
{
    AddImages(TAB_NORMAL, 2);
    m_dlg->m_tabs[TAB_NORMAL].m_bConverting = true;
    CControlUI* png = Control(L"nc_radio_png");
    CControlUI* jpg = Control(L"nc_radio_jpg");
    CControlUI* bmp = Control(L"nc_radio_bmp");
    // Checks one road's result: PNG still selected, every row still type 0, and at least one toast
    // open, all of them the refusal. Toasts are then closed and waited out, so the next road
    // starts with none.
    auto expectKept = [&](const char* road) {
        EXPECT_TRUE(IsSelected(png)) << road;
        EXPECT_FALSE(IsSelected(jpg) || IsSelected(bmp)) << road;
        for (const std::unique_ptr<FileItem>& item : m_dlg->GetTabItems(TAB_NORMAL))
            EXPECT_EQ(item->m_nOutType, 0) << road;
        const std::vector<std::wstring> toasts = OpenToasts();
        EXPECT_FALSE(toasts.empty()) << road;
        EXPECT_TRUE(std::all_of(toasts.begin(), toasts.end(),
                                [](const std::wstring& t) { return t == kModifyRefused; }));
        CloseAllTips();
        PumpUntil([] { return g_vecTips.empty(); }, 3000);
    };

    // A double click: its second press arrives as a double-click message.
    const RECT rc = jpg->GetPos();
    // The option's centre in client coordinates, packed into the lParam that mouse messages carry.
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    // The message order a real double click produces. The presses carry MK_LBUTTON and the
    // releases carry 0.
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        platform::headless::InjectMessage(m_hwnd, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
    Pump();
    expectKept("double click");

    // The keyboard: Tab to the option, then Space.
    for (int presses = 0; presses < 100 && !bmp->IsFocused(); ++presses)
    {
        platform::headless::InjectMessage(m_hwnd, WM_KEYDOWN, VK_TAB, 0);
        Pump();
    }
    ASSERT_TRUE(bmp->IsFocused());
    platform::headless::InjectMessage(m_hwnd, WM_KEYDOWN, VK_SPACE, 0);
    Pump();
    expectKept("keyboard");

    // Any other road that selects an option ends in its "selectchanged".
    static_cast<COptionUI*>(jpg)->Selected(true);
    Pump();
    expectKept("selectchanged");

    // Once the run is over the same key changes every row.
    m_dlg->m_tabs[TAB_NORMAL].m_bConverting = false;
    platform::headless::InjectMessage(m_hwnd, WM_KEYDOWN, VK_SPACE, 0);
    Pump();
    EXPECT_TRUE(IsSelected(bmp));
    for (const std::unique_ptr<FileItem>& item : m_dlg->GetTabItems(TAB_NORMAL))
        EXPECT_EQ(item->m_nOutType, 2);
    EXPECT_TRUE(OpenToasts().empty());
}

// ---- Conversion results ---------------------------------------------------------------------

TEST_F(MainWindowTest, ARealRunUpdatesRowsAndButtons)
{
    // The image library is started with the build's configuration folder before a real conversion.
    MagickStartup(PICTAVO_MAGICK_CONFIG_DIR);
    AddImages(TAB_NORMAL, 3);
    // One broken file among them fails alone.
    const std::string broken = m_dir / "broken.png";
    std::ofstream(broken) << "not an image";
    m_dlg->AddFiles(TAB_NORMAL, {testsupport::Wide(broken)});

    ASSERT_TRUE(Click(L"nc_btn_start_conv"));
    // The click's own pump may already have taken every (small) result: the swapped buttons
    // can only be seen while the run lasts.
    if (m_dlg->IsConverting(TAB_NORMAL))
    {
        EXPECT_FALSE(Control(L"nc_btn_start_conv")->IsVisible());
        EXPECT_TRUE(Control(L"nc_btn_cancel_conv")->IsVisible());
    }
    // The run gets up to 30 seconds; afterwards start is shown again and cancel is hidden.
    ASSERT_TRUE(PumpUntil([&] { return !m_dlg->IsConverting(TAB_NORMAL); }, 30000));
    EXPECT_TRUE(Control(L"nc_btn_start_conv")->IsVisible());
    EXPECT_FALSE(Control(L"nc_btn_cancel_conv")->IsVisible());

    // The three good rows come first. Each must be done, have its output file and show 100%.
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(m_dlg->GetTabItems(TAB_NORMAL)[row]->m_nStatus, FILE_DONE);
        EXPECT_TRUE(
            std::filesystem::exists(testsupport::Narrow(m_dlg->GetTabItems(TAB_NORMAL)[row]->m_strOutPath)));
        EXPECT_EQ(RowControl(TAB_NORMAL, row, L"progress_value")->GetText(), L"100%");
    }
    // The broken file was added last, at index 3; it alone fails and shows its error text.
    EXPECT_EQ(m_dlg->GetTabItems(TAB_NORMAL)[3]->m_nStatus, FILE_FAILED);
    EXPECT_TRUE(RowControl(TAB_NORMAL, 3, L"error_info")->IsVisible());
}

TEST_F(MainWindowTest, EveryTabsOutputOptionsWriteTheFormatTheirRowsAndOptionsName)
{
    MagickStartup(PICTAVO_MAGICK_CONFIG_DIR);
    // How a file of each format the options show begins.
    const std::map<std::wstring, std::string> signatures = {
        {L"PNG", "\x89PNG"}, {L"JPG", "\xFF\xD8\xFF"}, {L"BMP", "BM"}};
    const std::string heic = m_dir / "photo.heic";
    const std::string heicSource = MakeImage(m_dir / "heic_source.png");
    // heif-enc makes a real HEIC file from a PNG. The test stops here if the tool is missing or
    // fails.
    ASSERT_EQ(std::system(("heif-enc -o '" + heic + "' '" + heicSource + "' >/dev/null 2>&1").c_str()), 0);
    // Both arrays are indexed by tab number, in the same order as the tab loop below.
    const std::wstring prefixes[TAB_COUNT] = {L"nc_", L"hc_", L"cc_"};
    const LPCTSTR pages[TAB_COUNT] = {L"op_normal", L"op_heic", L"op_compress"};

    for (int tab = 0; tab < TAB_COUNT; ++tab)
    {
        ASSERT_TRUE(Click(pages[tab]));
        for (int type = 0; type < OUTPUT_TYPE_COUNT; ++type)
        {
            // FindOutputType maps a type number to its table entry, which holds the file extension
            // and the option's control-name suffix.
            const OutputType* outputType = FindOutputType(type);
            ASSERT_NE(outputType, nullptr) << type;
            const std::wstring extension = outputType->extension;
            const std::wstring name = prefixes[tab] + outputType->optionName;
            const std::string where = testsupport::Narrow(name);
            CControlUI* option = Control(name.c_str());
            ASSERT_NE(option, nullptr) << where;
            // The option's text names the format ("PNG"); the table's extension is that word.
            const std::wstring shown = option->GetText().GetData();
            ASSERT_TRUE(signatures.contains(shown)) << where;
            std::wstring lower = shown;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
            EXPECT_EQ(lower, extension) << where;
            ASSERT_TRUE(Click(option));
            // After the click, the tab's output type is the number being tested.
            EXPECT_EQ(m_dlg->GetOutType(tab), type) << where;

            // Each pass starts from an empty list with one input. The HEIC tab gets the HEIC file;
            // the others get a new PNG named by tab and type, such as "in2_1.png".
            m_dlg->ClearList(tab);
            const std::string input =
                tab == TAB_HEIC
                    ? heic
                    : MakeImage(m_dir / ("in" + std::to_string(tab) + "_" + std::to_string(type) + ".png"));
            m_dlg->AddFiles(tab, {testsupport::Wide(input)});
            Pump();
            ASSERT_EQ(m_dlg->GetTabItems(tab).size(), 1u) << where;
            // The row's combo stands on the same number, and its entry there is the extension.
            auto* combo = static_cast<CComboUI*>(RowControl(tab, 0, L"combo_out_type"));
            ASSERT_NE(combo, nullptr) << where;
            // A new row copies the tab's type, so its combo's selected index is the type, and that
            // combo entry's text is the extension.
            EXPECT_EQ(combo->GetCurSel(), type) << where;
            ASSERT_NE(combo->GetItemAt(type), nullptr) << where;
            EXPECT_EQ(std::wstring(combo->GetItemAt(type)->GetText().GetData()), extension) << where;

            // The output's extension must be the table's, and its first bytes must match the
            // format the option names.
            ASSERT_TRUE(Click((prefixes[tab] + L"btn_start_conv").c_str()));
            ASSERT_TRUE(PumpUntil([&] { return !m_dlg->IsConverting(tab); }, 30000)) << where;
            const FileItem& item = *m_dlg->GetTabItems(tab)[0];
            ASSERT_EQ(item.m_nStatus, FILE_DONE) << where;
            const std::string output = testsupport::Narrow(item.m_strOutPath);
            EXPECT_EQ(std::filesystem::path(output).extension().string(),
                      "." + testsupport::Narrow(extension))
                << where;
            const std::string& signature = signatures.at(shown);
            std::string head(signature.size(), '\0');
            std::ifstream(output, std::ios::binary)
                .read(head.data(), static_cast<std::streamsize>(head.size()));
            EXPECT_EQ(head, signature) << where << " wrote " << output;
        }
    }
}

TEST_F(MainWindowTest, ResultMessagesOfEachTabReachTheirRowsAndEndTheRun)
{
    AddImages(TAB_HEIC, 2);
    AddImages(TAB_COMPRESS, 1);
    // Pairs each tab's result message with the tab and its start and cancel buttons.
    struct Case
    {
        UINT message;
        int tab;
        LPCTSTR start;
        LPCTSTR cancel;
    };
    for (const Case& c :
         {Case{WM_HC_CONVERT_RESULT, TAB_HEIC, L"hc_btn_start_conv", L"hc_btn_cancel_conv"},
          Case{WM_CC_CONVERT_RESULT, TAB_COMPRESS, L"cc_btn_start_conv", L"cc_btn_cancel_conv"}})
    {
        ASSERT_TRUE(Click(c.tab == TAB_HEIC ? L"op_heic" : L"op_compress"));
        // A run whose worker cannot reach the files: the results below are the window's input.
        std::vector<std::unique_ptr<FileItem>>& items = m_dlg->GetTabItems(c.tab);
        // A running state is faked, so the record sent below is the only result the window sees.
        m_dlg->m_tabs[c.tab].m_bConverting = true;
        Control(c.start)->SetVisible(false);
        Control(c.cancel)->SetVisible(true);

        // Allocated here and passed in WPARAM; the test never frees it, so the window takes it.
        auto* record = new ConvertResultRecord;
        // Copies the FileItem part of the last row into the record, so the record names that row.
        static_cast<FileItem&>(*record) = *items.back();
        // A negative code, an output path and the last-result flag together must mark the row
        // failed at 100%, show its error text and end the run.
        record->m_nCode = -1;
        record->m_strOutPath = L"/nowhere/x.jpg";
        record->m_bLast = true;
        EXPECT_EQ(::SendMessageW(m_hwnd, c.message, reinterpret_cast<WPARAM>(record), 0), 0);
        EXPECT_EQ(items.back()->m_nStatus, FILE_FAILED);
        EXPECT_EQ(items.back()->m_nProgress, 100);
        EXPECT_EQ(items.back()->m_strOutPath, L"/nowhere/x.jpg");
        EXPECT_TRUE(RowControl(c.tab, static_cast<int>(items.size()) - 1, L"error_info")->IsVisible());
        EXPECT_FALSE(m_dlg->IsConverting(c.tab));
        EXPECT_TRUE(Control(c.start)->IsVisible());
        EXPECT_FALSE(Control(c.cancel)->IsVisible());
    }
}

TEST_F(MainWindowTest, CancelShowsStartAgainAtOnce)
{
    AddImages(TAB_NORMAL, 1);
    m_dlg->m_tabs[TAB_NORMAL].m_bConverting = true;
    Control(L"nc_btn_start_conv")->SetVisible(false);
    Control(L"nc_btn_cancel_conv")->SetVisible(true);
    Pump();
    ASSERT_TRUE(Click(L"nc_btn_cancel_conv"));
    EXPECT_FALSE(m_dlg->IsConverting(TAB_NORMAL));
    EXPECT_TRUE(Control(L"nc_btn_start_conv")->IsVisible());
    EXPECT_FALSE(Control(L"nc_btn_cancel_conv")->IsVisible());
}

// ---- Private messages ------------------------------------------------------------------------

TEST_F(MainWindowTest, AnHttpReplyIsDeletedByTheWindow)
{
    // The sanitizer build reports the reply as leaked if the window keeps it.
    auto* reply = new HttpReply;
    reply->body.assign(4096, 'x');
    EXPECT_EQ(::SendMessageW(m_hwnd, WM_HTTP_REPLY, reinterpret_cast<WPARAM>(reply), 0), 1);
    // The posted reply is only handled when the pump runs.
    ASSERT_TRUE(::PostMessageW(m_hwnd, WM_HTTP_REPLY, reinterpret_cast<WPARAM>(new HttpReply), 0));
    Pump();
}

TEST_F(MainWindowTest, ASecondCopysSignalShowsTheHiddenWindow)
{
    ::ShowWindow(m_hwnd, SW_HIDE);
    // The signal travels in wParam; the data block is empty.
    COPYDATASTRUCT data{};
    data.dwData = 0;
    EXPECT_EQ(::SendMessageW(m_hwnd, WM_COPYDATA, ACTIVATE_RUNNING_INSTANCE, reinterpret_cast<LPARAM>(&data)),
              0);
    EXPECT_TRUE(::IsWindowVisible(m_hwnd));

    ::ShowWindow(m_hwnd, SW_HIDE);
    ::SendMessageW(m_hwnd, WM_COPYDATA, ACTIVATE_RUNNING_INSTANCE + 1, reinterpret_cast<LPARAM>(&data));
    EXPECT_FALSE(::IsWindowVisible(m_hwnd)) << "any other signal does nothing";
}

TEST_F(MainWindowTest, AMessageTheWindowDoesNotKnowIsLeftToTheFramework)
{
    // The login, conversion and tray messages have their own tests; any other goes on unhandled.
    for (const UINT message : {static_cast<UINT>(WM_APP + 77), static_cast<UINT>(WM_USER + 1)})
    {
        // handled starts TRUE so the test can see the window clear it for messages it does not
        // know.
        BOOL handled = TRUE;
        EXPECT_EQ(m_dlg->HandleCustomMessage(message, 1, 2, handled), 0);
        EXPECT_FALSE(handled) << message;
    }
    // Here handled starts FALSE so the test can see it set. Tray messages with zero arguments must
    // leave the window alive.
    BOOL handled = FALSE;
    m_dlg->HandleCustomMessage(WM_TRAY_NOTIFY, 0, 0, handled);
    EXPECT_TRUE(handled) << "the tray's message is the window's own";
    EXPECT_TRUE(::IsWindow(m_hwnd));
}

// ---- Leaving -----------------------------------------------------------------------------

TEST_F(MainWindowTest, AltF4AndTheCloseButtonEndTheProgram)
{
    for (const bool altF4 : {true, false})
    {
        // Each pass clears the exit flag and drains any quit message left by the previous pass.
        g_bAppExit = false;
        TakeQuitMessage();
        ::ShowWindow(m_hwnd, SW_SHOW);
        // One toast is opened so the test can check that leaving closes it.
        ShowTips(m_hwnd, L"提示");
        ASSERT_EQ(OpenToasts().size(), 1u);
        if (altF4)
            platform::headless::InjectMessage(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            ASSERT_TRUE(Click(L"closeBtn"));
        Pump();
        EXPECT_TRUE(g_bAppExit);
        EXPECT_TRUE(TakeQuitMessage()) << "the message loop ends";
        // Leaving hides the window and posts the quit message, but does not destroy the window.
        EXPECT_FALSE(::IsWindowVisible(m_hwnd)) << "hidden, not minimised to a tray";
        ASSERT_TRUE(PumpUntil([] { return g_vecTips.empty(); }, 3000)) << "toasts closed";
        EXPECT_TRUE(::IsWindow(m_hwnd)) << "the window goes with the process";
    }
}

TEST_F(MainWindowTest, LeavingDuringALargeConversionStopsItAndLetsANewStartInAtOnce)
{
    MagickStartup(PICTAVO_MAGICK_CONFIG_DIR);
    // Used only as this test's single-instance name.
    const LPCWSTR instance = L"{A0000000-0000-0000-0000-00000000E1A7}";
    // false means no other copy holds the name, so this test now holds it.
    ASSERT_FALSE(CheckSingleInstance(instance, L"nobody")) << "this copy runs";
    // A 2500 by 2500 noise image with resize 400 makes the conversion run long enough to be
    // interrupted.
    const std::string large = MakeImage(m_dir / "large.png", "-size 2500x2500 xc:gray +noise Random");
    m_dlg->AddFiles(TAB_COMPRESS, {testsupport::Wide(large)});
    m_dlg->GetTabItems(TAB_COMPRESS)[0]->m_nResize = 400; // a conversion of many seconds
    // The compression page must be shown for its start button to take the click.
    ASSERT_TRUE(Click(L"op_compress"));
    ASSERT_TRUE(Click(L"cc_btn_start_conv"));
    // Lists everything in the output folder, the hidden in-progress file included.
    auto outputs = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_out.path()))
            names.push_back(entry.path().filename().string());
        return names;
    };
    // Waits until the conversion has written something, so closing really interrupts it.
    ASSERT_TRUE(PumpUntil([&] { return !outputs().empty(); }, 20000)) << "the conversion has begun";

    ASSERT_TRUE(Click(L"closeBtn"));
    // Right after the close the name is free again, so a second start is not refused.
    // ReleaseSingleInstance drops this test's new claim.
    EXPECT_FALSE(CheckSingleInstance(instance, L"nobody")) << "a new start is not kept waiting";
    ReleaseSingleInstance();
    // What the program does after its message loop: the window goes, once its worker stopped.
    ::DestroyWindow(m_hwnd);
    EXPECT_EQ(::FindWindowW(L"MainDlg", nullptr), nullptr) << "nobody finds the leaving window";
    EXPECT_TRUE(outputs().empty()) << "the stopped conversion left nothing";
}

TEST_F(MainWindowTest, DestroyingTheWindowFreesItsItemsAndEndsTheLoop)
{
    // Rows on two tabs are left for the window's destruction to free.
    AddImages(TAB_NORMAL, 2);
    AddImages(TAB_HEIC, 1);
    ::DestroyWindow(m_hwnd); // the sanitizer build reports items or the window object leaked
    EXPECT_TRUE(g_bAppExit);
    EXPECT_TRUE(TakeQuitMessage());
    EXPECT_FALSE(::IsWindow(m_hwnd));
}

TEST_F(MainWindowTest, BackspaceStaysWithTheWindowOtherCharactersGoOn)
{
    BOOL handled = TRUE;
    // 8 is the backspace character: the window keeps it and leaves handled TRUE. Any other
    // character clears handled.
    EXPECT_EQ(m_dlg->OnChar(WM_CHAR, 8, 0, handled), 0);
    EXPECT_TRUE(handled);
    EXPECT_EQ(m_dlg->OnChar(WM_CHAR, 'a', 0, handled), 0);
    EXPECT_FALSE(handled);
}

namespace
{
// The main dialog over a skin file that is not there.
class UnskinnedMainDlg final : public CMainDlg
{
public:
    // Points the dialog at a skin file that does not exist, so building the skin fails inside
    // Create.
    DuiLib::CDuiString GetSkinFile() override { return L"no-such-skin.xml"; }
};
} // namespace

// A skin that cannot be built: the window made for it is destroyed inside Create, which fails
// and leaves the dialog to its caller; WinMain deletes it then, and that is the only free.
TEST(MainWindowCreation, ADialogWhoseSkinCannotBeBuiltIsFreedOnceByItsCaller)
{
    auto* dlg = new UnskinnedMainDlg;
    // Create must return no window, and the dialog must hold no handle.
    EXPECT_EQ(dlg->Create(nullptr, L"Pictavo", 0x10CF0000, 0x60000, 0, 0, 720, 470), nullptr);
    EXPECT_EQ(dlg->GetHWND(), nullptr);
    // The test deletes the dialog once, as WinMain does; a second free elsewhere would show up in
    // the sanitizer build.
    delete dlg;
    g_bAppExit = false; // set by the dialog's end, as at every end of the main window
}
