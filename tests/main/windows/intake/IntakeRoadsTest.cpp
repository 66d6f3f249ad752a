// Files reaching a tab by the three roads (drop, add-file dialog, add-folder dialog) on a real
// main window: the extension tables with letters in any case, names kept as chosen, folders,
// over-long names, refusals while a tab converts, clearing and the drag hint.
#include "tests/main/windows/intake/IntakeKit.h"

#include "main/controls/LineListUI.h"
#include "main/windows/TipsDlg.h"

#include "platform/Dialogs.h"
#include "platform/Drop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

using intaketest::LastToast;
using intaketest::MainWindow;
using testsupport::TempDir;
using testsupport::Wide;
using testsupport::WriteFile;
using Paths = std::vector<std::wstring>;

namespace
{
// Each test gets a fresh temporary folder and a new main window. m_dir is declared first, so it is
// built before the window and destroyed after it.
class IntakeRoads : public ::testing::Test
{
protected:
    // A real (empty) file of the test folder.
    std::wstring File(const std::string& name)
    {
        // An empty file is enough: intake looks only at names and existence.
        WriteFile(m_dir / name, "");
        return Wide(m_dir / name);
    }

    std::vector<std::wstring> Types(int tab)
    {
        // Collects the type word stored on each item, in item order, to compare with what
        // GetFileTypeWord gives for the same suffixes.
        std::vector<std::wstring> types;
        for (const std::unique_ptr<FileItem>& item : m_win.dlg().GetTabItems(tab))
            types.push_back(item->m_strType);
        return types;
    }

    TempDir m_dir{"intake"};
    MainWindow m_win;
};
} // namespace

TEST(IntakeTables, SuffixesOfEachTabWithLettersInAnyCase)
{
    // The eight suffixes the normal tab takes.
    const Paths normal = {L"/a/x.png", L"/a/x.jpg", L"/a/x.jpeg", L"/a/x.bmp",
                          L"/a/x.psd", L"/a/x.gif", L"/a/x.tif",  L"/a/x.tiff"};
    for (const std::wstring& path : normal)
    {
        // An upper-cased copy of the whole path shows that suffix matching ignores case.
        std::wstring upper = path;
        for (wchar_t& c : upper)
            c = static_cast<wchar_t>(towupper(c));
        EXPECT_TRUE(CMainDlg::IsAcceptedFile(path, TAB_NORMAL)) << testsupport::Narrow(path);
        EXPECT_TRUE(CMainDlg::IsAcceptedFile(upper, TAB_NORMAL)) << testsupport::Narrow(upper);
        // No suffix of the normal tab is taken on the HEIC tab; heic is taken only there (next two
        // checks).
        EXPECT_FALSE(CMainDlg::IsAcceptedFile(path, TAB_HEIC));
    }
    EXPECT_TRUE(CMainDlg::IsAcceptedFile(L"/a/IMG_0001.HEIC", TAB_HEIC));
    EXPECT_FALSE(CMainDlg::IsAcceptedFile(L"/a/x.heic", TAB_NORMAL));
    // The compress tab takes only png, jpg, jpeg and bmp, in any mix of case.
    for (const wchar_t* path : {L"/a/x.Png", L"/a/x.JPG", L"/a/x.jpeg", L"/a/x.bMp"})
        EXPECT_TRUE(CMainDlg::IsAcceptedFile(path, TAB_COMPRESS));
    for (const wchar_t* path : {L"/a/x.psd", L"/a/x.gif", L"/a/x.tif", L"/a/x.heic"})
        EXPECT_FALSE(CMainDlg::IsAcceptedFile(path, TAB_COMPRESS));
    // The suffix must end the whole path; no other tab value takes anything.
    EXPECT_FALSE(CMainDlg::IsAcceptedFile(L"/a/x.png.txt", TAB_NORMAL));
    // xpng has no dot before the suffix, so it fails; the dot belongs to the suffix.
    EXPECT_FALSE(CMainDlg::IsAcceptedFile(L"/a/xpng", TAB_NORMAL));
    // 3 and -1 lie outside the three tabs and take nothing.
    EXPECT_FALSE(CMainDlg::IsAcceptedFile(L"/a/x.png", 3));
    EXPECT_FALSE(CMainDlg::IsAcceptedFile(L"/a/x.png", -1));
}

TEST(IntakeTables, TypeWordsInLowerCaseWhateverTheSuffixCase)
{
    // The type word is the suffix in lower case; jpeg and tiff stay distinct from jpg and tif.
    EXPECT_EQ(CMainDlg::GetFileTypeWord(L"/DCIM/PHOTO.JPG"), L"jpg");
    EXPECT_EQ(CMainDlg::GetFileTypeWord(L"/a/x.Jpeg"), L"jpeg");
    EXPECT_EQ(CMainDlg::GetFileTypeWord(L"/a/x.TIFF"), L"tiff");
    EXPECT_EQ(CMainDlg::GetFileTypeWord(L"/a/x.tif"), L"tif");
    EXPECT_EQ(CMainDlg::GetFileTypeWord(L"/a/x.HEIC"), L"heic");
    EXPECT_EQ(CMainDlg::GetFileTypeWord(L"/a/x.psd"), L"psd");
    // A suffix outside the tables, or an empty path, gives unknow.
    EXPECT_EQ(CMainDlg::GetFileTypeWord(L"/a/x.webp"), L"unknow");
    EXPECT_EQ(CMainDlg::GetFileTypeWord(L""), L"unknow");
}

TEST_F(IntakeRoads, DropKeepsNamesAndTakesOnlyTheTabsSuffixes)
{
    const std::wstring photo = File("PHOTO.JPG");
    // Differs from PHOTO.JPG only in case; both files are kept under the names given.
    const std::wstring mixed = File("Photo.jpg");
    const std::wstring heic = File("IMG_1.HEIC");
    const std::wstring text = File("notes.txt");
    // A folder whose name ends in an accepted suffix is taken as a file of that name.
    std::filesystem::create_directory(m_dir / "album.png");
    const std::wstring album = Wide(m_dir / "album.png");

    // Five paths go in and three are taken, in drop order: photo, mixed, album. The txt file and
    // the HEIC file are refused on the normal tab.
    ASSERT_TRUE(m_win.Drop({photo, text, mixed, heic, album}));
    EXPECT_EQ(m_win.Paths(TAB_NORMAL), (Paths{photo, mixed, album}));
    EXPECT_EQ(Types(TAB_NORMAL), (Paths{L"jpg", L"jpg", L"png"}));
    // Rows show the items in the same order as the vector.
    EXPECT_EQ(m_win.RowPaths(TAB_NORMAL), m_win.Paths(TAB_NORMAL));
    EXPECT_TRUE(m_win.Paths(TAB_HEIC).empty());

    // On the HEIC tab only the heic file is taken.
    m_win.dlg().m_pConvTab->SelectItem(TAB_HEIC);
    ASSERT_TRUE(m_win.Drop({photo, heic, text}));
    EXPECT_EQ(m_win.Paths(TAB_HEIC), (Paths{heic}));
    EXPECT_EQ(Types(TAB_HEIC), (Paths{L"heic"}));
    // The earlier three items on the normal tab are untouched.
    EXPECT_EQ(m_win.Paths(TAB_NORMAL).size(), 3u);
}

TEST_F(IntakeRoads, DropOutsideTheConversionPageAddsNothingAndIsReleased)
{
    const std::wstring photo = File("a.png");
    // The WM_DROPFILES message is pulled off the queue before the window sees it, so the test
    // calls OnDropFiles itself and checks its return value.
    DragAcceptFiles(m_win.hwnd(), TRUE);
    m_win.dlg().m_pMainTab->SelectItem(1);
    // Main tab 1 is not the conversion page: OnDropFiles returns 0 and releases the drop, which is
    // why the count queried afterwards is 0.
    ASSERT_TRUE(platform::headless::InjectDrop(m_win.hwnd(), {photo}, POINT{10, 10}));
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, m_win.hwnd(), WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    const auto drop = reinterpret_cast<HDROP>(msg.wParam);
    EXPECT_EQ(m_win.dlg().OnDropFiles(drop), 0);
    EXPECT_EQ(DragQueryFileW(drop, DRAG_QUERY_COUNT, nullptr, 0), 0u) << "the drop was released";
    // Off the conversion page GetCurrentTab gives 3, a tab value that takes no files (see the
    // IsAcceptedFile checks with 3).
    EXPECT_EQ(m_win.dlg().GetCurrentTab(), 3);
    EXPECT_TRUE(m_win.Paths(TAB_NORMAL).empty());

    // Main tab 0 is the conversion page; the same drop now returns 1 and adds the file.
    m_win.dlg().m_pMainTab->SelectItem(0);
    ASSERT_TRUE(platform::headless::InjectDrop(m_win.hwnd(), {photo}, POINT{10, 10}));
    ASSERT_TRUE(::PeekMessageW(&msg, m_win.hwnd(), WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    EXPECT_EQ(m_win.dlg().OnDropFiles(reinterpret_cast<HDROP>(msg.wParam)), 1);
    EXPECT_EQ(m_win.Paths(TAB_NORMAL), (Paths{photo}));
}

TEST_F(IntakeRoads, AddFileDialogKeepsTheChosenNames)
{
    const std::wstring photo = File("PHOTO.JPG");
    const std::wstring plain = File("b.png");
    const std::wstring other = File("c.txt");
    // The dialog returns three paths; c.txt is filtered out afterwards by the suffix tables, not
    // by the dialog.
    platform::headless::SetFileDialogAnswer(Paths{photo, plain, other});
    ASSERT_TRUE(dialogtest::ClickControl(&m_win.dlg(), L"nc_btn_add_file"));
    dialogtest::Pump();

    const platform::headless::FileDialogCall call = platform::headless::LastFileDialog();
    EXPECT_EQ(call.kind, platform::headless::FileDialogKind::OpenFile);
    EXPECT_EQ(call.owner, m_win.hwnd());
    EXPECT_EQ(call.flags, DWORD{0x80200});
    ASSERT_EQ(call.filters.size(), 1u);
    EXPECT_EQ(call.filters[0].first, L"图片(*.*)");
    wchar_t desktop[MAX_PATH] = {};
    // The dialog starts in the desktop folder as SHGetSpecialFolderPathW reports it.
    SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE);
    EXPECT_EQ(call.initialDir, desktop);

    EXPECT_EQ(m_win.Paths(TAB_NORMAL), (Paths{photo, plain}));
    EXPECT_EQ(Types(TAB_NORMAL), (Paths{L"jpg", L"png"}));

    // One file alone comes back as its full path: the same rule splits it.
    platform::headless::SetFileDialogAnswer(Paths{photo});
    // OnAddFile is called straight with a tab; the compress tab's filter lists exactly its four
    // suffixes.
    m_win.dlg().OnAddFile(TAB_COMPRESS);
    EXPECT_EQ(platform::headless::LastFileDialog().filters[0].second, L"*.png;*.jpg;*.jpeg;*.bmp");
    EXPECT_EQ(m_win.Paths(TAB_COMPRESS), (Paths{photo}));

    // Cancelled: nothing changes.
    platform::headless::SetFileDialogAnswer(std::nullopt);
    // A nullopt answer acts as cancel; the HEIC tab's filter label is still recorded.
    m_win.dlg().OnAddFile(TAB_HEIC);
    EXPECT_EQ(platform::headless::LastFileDialog().filters[0].first, L"图片(*.heic)");
    EXPECT_TRUE(m_win.Paths(TAB_HEIC).empty());
}

TEST_F(IntakeRoads, AddFolderTakesPlainFilesWithoutEnteringSubFolders)
{
    const std::wstring photo = File("PHOTO.JPG");
    File("readme.txt");
    File("clip.heic");
    // Unlike a drop, the folder road does not take a directory named sub.png, and it does not look
    // inside it either.
    std::filesystem::create_directory(m_dir / "sub.png");
    WriteFile(m_dir / "sub.png/inner.png", "");

    platform::headless::SetFileDialogAnswer(Paths{m_dir.wpath()});
    ASSERT_TRUE(dialogtest::ClickControl(&m_win.dlg(), L"nc_btn_add_folder"));
    dialogtest::Pump();
    const platform::headless::FileDialogCall call = platform::headless::LastFileDialog();
    EXPECT_EQ(call.kind, platform::headless::FileDialogKind::Folder);
    EXPECT_EQ(call.title, L"从下面选文件夹目录:");
    // Of PHOTO.JPG, readme.txt and clip.heic, only the jpg fits the normal tab.
    EXPECT_EQ(m_win.Paths(TAB_NORMAL), (Paths{photo}));
    EXPECT_EQ(Types(TAB_NORMAL), (Paths{L"jpg"}));

    // A folder without accepted files, and a cancelled dialog, change nothing and show nothing.
    TempDir empty{"empty"};
    WriteFile(empty / "x.doc", "");
    platform::headless::SetFileDialogAnswer(Paths{empty.wpath()});
    // A folder whose only file is a .doc adds nothing, and neither does the cancelled dialog after
    // it: the tab stays empty, the hint shows, and no toast appears.
    m_win.dlg().OnAddFolder(TAB_COMPRESS);
    platform::headless::SetFileDialogAnswer(std::nullopt);
    m_win.dlg().OnAddFolder(TAB_COMPRESS);
    EXPECT_TRUE(m_win.Paths(TAB_COMPRESS).empty());
    EXPECT_TRUE(m_win.HintVisible(TAB_COMPRESS));
    EXPECT_EQ(LastToast(), L"");
}

TEST_F(IntakeRoads, LongNamesAreTakenWholeAndNamesPastThePathLimitSkipped)
{
    // A real file deeper than the old 260-character buffers.
    std::string deep = m_dir.path();
    // Each step adds 61 characters, so the loop stops once the path passes 400.
    while (deep.size() < 400)
        deep += "/" + std::string(60, 'd');
    std::filesystem::create_directories(deep);
    WriteFile(deep + "/photo.png", "");
    const std::wstring longName = Wide(deep + "/photo.png");
    // PATH_MAX x's plus a slash and .png make a name longer than PATH_MAX; it is skipped without
    // stopping the rest of the drop.
    const std::wstring tooLong = L"/" + std::wstring(PATH_MAX, L'x') + L".png";
    const std::wstring photo = File("a.png");

    ASSERT_TRUE(m_win.Drop({tooLong, longName, photo}));
    // The long but valid name is taken whole and keeps its place before photo.
    EXPECT_EQ(m_win.Paths(TAB_NORMAL), (Paths{longName, photo}));

    platform::headless::SetFileDialogAnswer(Paths{longName});
    // The dialog road takes the long name whole as well.
    m_win.dlg().OnAddFile(TAB_COMPRESS);
    EXPECT_EQ(m_win.Paths(TAB_COMPRESS), (Paths{longName}));
}

TEST_F(IntakeRoads, ConvertingTabRefusesChangesWithAToastOthersStillTakeFiles)
{
    const std::wstring photo = File("a.png");
    const std::wstring heic = File("b.heic");
    m_win.dlg().AddFiles(TAB_NORMAL, {photo});
    // Setting the flag directly marks the tab as busy without running a real conversion.
    m_win.dlg().m_tabs[TAB_NORMAL].m_bConverting = true;

    m_win.dlg().AddFiles(TAB_NORMAL, {photo});
    EXPECT_EQ(LastToast(), L"正在处理数据中，请稍后添加...");
    // Closing the tips and pumping makes sure the next LastToast can only come from the next
    // refusal.
    CloseAllTips();
    dialogtest::Pump();
    ASSERT_TRUE(m_win.Drop({photo}));
    EXPECT_EQ(LastToast(), L"正在处理数据中，请稍后添加...");

    // The dialogs do not even open: the last dialog stays the cancelled folder dialog of
    // the HEIC tab.
    platform::headless::SetFileDialogAnswer(std::nullopt);
    // The HEIC tab is not busy, so its folder dialog opens and is cancelled. The following
    // OnAddFile on the busy normal tab must not open a dialog, so the last dialog kind stays
    // Folder.
    m_win.dlg().OnAddFolder(TAB_HEIC);
    platform::headless::SetFileDialogAnswer(Paths{photo});
    m_win.dlg().OnAddFile(TAB_NORMAL);
    EXPECT_EQ(platform::headless::LastFileDialog().kind, platform::headless::FileDialogKind::Folder);
    EXPECT_EQ(LastToast(), L"正在处理数据中，请稍后添加...");
    CloseAllTips();
    dialogtest::Pump();
    platform::headless::SetFileDialogAnswer(Paths{m_dir.wpath()});
    m_win.dlg().OnAddFolder(TAB_NORMAL);
    EXPECT_EQ(LastToast(), L"正在处理数据中，请稍后添加...");
    // Clearing is refused with its own toast; the one item and its row stay.
    m_win.dlg().ClearList(TAB_NORMAL);
    EXPECT_EQ(LastToast(), L"正在处理数据中，请稍后清空...");
    EXPECT_EQ(m_win.Paths(TAB_NORMAL), (Paths{photo}));
    EXPECT_EQ(m_win.dlg().GetTabList(TAB_NORMAL)->GetCount(), 1);

    // Another tab still takes files; the output folder is locked by any job.
    m_win.dlg().AddFiles(TAB_HEIC, {heic});
    EXPECT_EQ(m_win.Paths(TAB_HEIC), (Paths{heic}));
    const std::wstring before = m_win.dlg().m_strOutDir;
    platform::headless::SetFileDialogAnswer(Paths{m_dir.wpath()});
    // Changing the output folder is refused while any tab converts, even though a folder answer
    // was set; m_strOutDir stays as it was.
    m_win.dlg().ModifyOutDir();
    EXPECT_EQ(LastToast(), L"有数据正在处理中，请稍后修改...");
    EXPECT_EQ(m_win.dlg().m_strOutDir, before);

    // Once the job is over the same file goes in with the next id.
    m_win.dlg().m_tabs[TAB_NORMAL].m_bConverting = false;
    // Refused adds use up no id: the first add got 1, so this one gets 2.
    m_win.dlg().AddFiles(TAB_NORMAL, {photo});
    ASSERT_EQ(m_win.dlg().GetTabItems(TAB_NORMAL).size(), 2u);
    EXPECT_EQ(m_win.dlg().GetTabItems(TAB_NORMAL)[1]->m_nId, 2);
}

TEST_F(IntakeRoads, ClearKeepsTheIdCountAndTheHintFollowsTheRows)
{
    const std::wstring a = File("a.png");
    const std::wstring b = File("b.bmp");
    EXPECT_TRUE(m_win.HintVisible(TAB_NORMAL));
    // The same file twice is two items with two ids and two rows, in order of addition.
    m_win.dlg().AddFiles(TAB_NORMAL, {a, b, a});
    EXPECT_FALSE(m_win.HintVisible(TAB_NORMAL));
    EXPECT_EQ(m_win.RowPaths(TAB_NORMAL), (Paths{a, b, a}));
    std::vector<int> ids;
    for (const std::unique_ptr<FileItem>& item : m_win.dlg().GetTabItems(TAB_NORMAL))
        ids.push_back(item->m_nId);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));

    // Clearing through the button empties both the items and the rows, and the hint shows again.
    ASSERT_TRUE(dialogtest::ClickControl(&m_win.dlg(), L"nc_btn_clear"));
    dialogtest::Pump();
    EXPECT_TRUE(m_win.dlg().GetTabItems(TAB_NORMAL).empty());
    EXPECT_EQ(m_win.dlg().GetTabList(TAB_NORMAL)->GetCount(), 0);
    EXPECT_TRUE(m_win.HintVisible(TAB_NORMAL));

    // Clearing does not reset the id count: ids 1 to 3 were used, so the next item gets 4.
    m_win.dlg().AddFiles(TAB_NORMAL, {b});
    ASSERT_EQ(m_win.dlg().GetTabItems(TAB_NORMAL).size(), 1u);
    EXPECT_EQ(m_win.dlg().GetTabItems(TAB_NORMAL)[0]->m_nId, 4);
    EXPECT_FALSE(m_win.HintVisible(TAB_NORMAL));
    // The HEIC tab was never filled, so its own hint still shows.
    EXPECT_TRUE(m_win.HintVisible(TAB_HEIC)) << "each tab has its own hint";
}

TEST_F(IntakeRoads, NewItemsTakeTheTabsOutputTypeAndKind)
{
    const std::wstring a = File("a.png");
    // Selecting the cc_radio_bmp option moves the compress tab's GetOutType from 0 to 2.
    auto* jpg = static_cast<DuiLib::COptionUI*>(m_win.dlg().GetPaintManager().FindControl(L"cc_radio_bmp"));
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(m_win.dlg().GetOutType(TAB_COMPRESS), 0);
    jpg->Selected(true);
    EXPECT_EQ(m_win.dlg().GetOutType(TAB_COMPRESS), 2);
    // The normal tab keeps its own out type of 0.
    EXPECT_EQ(m_win.dlg().GetOutType(TAB_NORMAL), 0) << "each tab has its own options";
    m_win.dlg().AddFiles(TAB_COMPRESS, {a});
    ASSERT_EQ(m_win.dlg().GetTabItems(TAB_COMPRESS).size(), 1u);
    const FileItem& item = *m_win.dlg().GetTabItems(TAB_COMPRESS)[0];
    // A new item takes the tab's current out type (2) and the tab as its kind, waits to run with
    // resize 100 and quality 80, and has no output path yet.
    EXPECT_EQ(item.m_nOutType, 2);
    EXPECT_EQ(item.m_nKind, TAB_COMPRESS);
    EXPECT_EQ(item.m_nStatus, FILE_WAITING);
    EXPECT_EQ(item.m_nResize, 100);
    EXPECT_EQ(item.m_nQuality, 80);
    EXPECT_TRUE(item.m_strOutPath.empty());
}

TEST_F(IntakeRoads, DeletingTheLastRowLeavesTheHintHiddenUntilTheListIsCleared)
{
    m_win.dlg().AddFiles(TAB_NORMAL, {File("a.png")});
    // The op_del button of row 0 removes both the item and its row.
    ASSERT_TRUE(m_win.ClickRow(TAB_NORMAL, 0, L"op_del"));
    EXPECT_TRUE(m_win.dlg().GetTabItems(TAB_NORMAL).empty());
    EXPECT_EQ(m_win.dlg().GetTabList(TAB_NORMAL)->GetCount(), 0);
    // Deleting the last row leaves the hint hidden; only ClearList shows it again.
    EXPECT_FALSE(m_win.HintVisible(TAB_NORMAL));
    m_win.dlg().ClearList(TAB_NORMAL);
    EXPECT_TRUE(m_win.HintVisible(TAB_NORMAL));
}
