// The updater's status window on its real skin, headless: a package that cannot be applied
// leaves "解压失败..." on the bar with its close glyph, and a click on the glyph closes the window
// (the bar has no frame and no other control).
#include "update/UpdateDlg.h"
#include "tests/support/DialogKit.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace dialogtest;
namespace fs = std::filesystem;

TEST(UpdateDlgTest, AFailedUpdateLeavesItsTextOnTheBarAndAClickOnTheCloseGlyphClosesIt)
{
    ::setenv("PICTAVO_TEST_PAUSE_MS", "0", 1);
    testsupport::TempDir root("updatedlg");
    const std::string install = root / "inst";
    fs::create_directories(install + "/UpdatePackage");
    testsupport::WriteFile(install + "/UpdatePackage/Update.zip", std::string(200, 'x')); // no zip

    auto* dlg = new CUpdateDlg; // deletes itself with its window
    dlg->m_strMainExeDir = testsupport::Wide(install);
    const HWND hwnd = dlg->Create(nullptr, L"Pictavo升级程序", 0x10CF0000, 0x60000, 0, 0, 710, 470);
    ASSERT_NE(hwnd, nullptr);
    DuiLib::CPaintManagerUI& paint = dlg->GetPaintManager();
    DuiLib::CControlUI* status = paint.FindControl(L"txtStatus");
    DuiLib::CControlUI* close = paint.FindControl(L"closeBtn");
    ASSERT_NE(status, nullptr);
    ASSERT_NE(close, nullptr) << "the bar has no close control";
    EXPECT_FALSE(close->IsVisible()) << "the glyph shows only once the update failed";

    ASSERT_TRUE(PumpUntil([&] { return std::wstring(status->GetText()) == L"解压失败..."; }, 10000));
    EXPECT_TRUE(close->IsVisible());
    EXPECT_TRUE(::IsWindow(hwnd)) << "the failure stays until the user closes it";
    ASSERT_TRUE(ClickControl(dlg, L"closeBtn"));
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(hwnd); })) << "the click did not close the bar";
    TakeQuitMessage();
    EXPECT_FALSE(fs::exists(install + "/UpdatePackage"));
}
