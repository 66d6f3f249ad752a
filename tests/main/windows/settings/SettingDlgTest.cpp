// The settings window on the main program's embedded skin, over real images made at test
// time: the size edits, the resize slider and the quality slider kept in step by real input,
// confirm and close in the modal loop, and images whose size cannot be read.
#include "tests/main/windows/settings/SettingsKit.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace DuiLib;
using settingstest::OpenSetting;
using testsupport::TempDir;

namespace
{
// A compression row's item for the file at path.
FileItem CompressItem(const std::string& path, int resize = 100, int quality = 80)
{
    // Id 7 is checked after confirm to show that the dialog keeps fields it does not edit; resize
    // and quality are the values the two sliders open with.
    FileItem item;
    item.m_nId = 7;
    item.m_strPath = testsupport::Wide(path);
    item.m_strType = L"png";
    item.m_nKind = TAB_COMPRESS;
    item.m_nResize = resize;
    item.m_nQuality = quality;
    return item;
}

// Each test gets its own temporary folder with a 1000 x 500 PNG in it; m_dir is declared before
// m_image because m_image's path is built from it.
class SettingDlgTest : public ::testing::Test
{
protected:
    // Asserting here stops the test when ImageMagick cannot make the image, instead of letting it
    // run on a file whose size reads as unknown.
    void SetUp() override { ASSERT_TRUE(settingstest::MakeImage(1000, 500, m_image)); }

    TempDir m_dir{"settings"};
    const std::string m_image = m_dir / "photo 1000x500.png";
};

// The displayed state: width, height, resize slider and its label.
struct Shown
{
    std::wstring width, height;
    int slider;
    std::wstring rate;
};

// All four shown values are compared, and each failure is tagged with step, so the table loops
// below report which row broke.
void ExpectShown(OpenSetting& open, const Shown& expected, const char* step)
{
    EXPECT_EQ(open.Text(L"width_edit"), expected.width) << step;
    EXPECT_EQ(open.Text(L"height_edit"), expected.height) << step;
    EXPECT_EQ(open.Slider(L"slider_resize"), expected.slider) << step;
    EXPECT_EQ(open.Text(L"resize_rate"), expected.rate) << step;
}
} // namespace

TEST_F(SettingDlgTest, SkinCarriesTheWindowAndItsControls)
{
    OpenSetting open(CompressItem(m_image));
    // A null window means Create failed inside OpenSetting, and every later check would only read
    // controls that do not exist.
    ASSERT_NE(open.dlg().GetHWND(), nullptr);
    RECT rc{};
    ::GetWindowRect(open.dlg().GetHWND(), &rc);
    // The window's outer size comes from the skin: 270 x 200.
    EXPECT_EQ(rc.right - rc.left, 270);
    EXPECT_EQ(rc.bottom - rc.top, 200);
    EXPECT_EQ(::GetWindow(open.dlg().GetHWND(), GW_OWNER), open.owner());
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(open.dlg().GetHWND(), GWL_STYLE));
    // Without a maximize box or a thick frame the window cannot be resized, so the fixed positions
    // checked below hold.
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
    EXPECT_EQ(open.Text(L"labelTitle"), L"图片压缩");
    EXPECT_EQ(open.Text(L"btnOk"), L"确定");

    struct Place
    {
        LPCTSTR name;
        RECT pos;
    };
    // Expected rectangles as GetPos reports them, in client coordinates after the skin's layout.
    const Place places[] = {{L"closeBtn", {240, 10, 260, 30}},
                            {L"labelTitle", {50, 20, 220, 44}},
                            {L"width_edit", {105, 55, 145, 79}},
                            {L"height_edit", {163, 55, 203, 79}},
                            {L"slider_resize", {105, 91, 205, 104}},
                            {L"resize_rate", {205, 85, 255, 109}},
                            {L"slider_quality", {105, 121, 205, 134}},
                            {L"quality_rate", {205, 115, 255, 139}},
                            {L"btnOk", {60, 150, 200, 180}}};
    for (const Place& place : places)
    {
        CControlUI* control = open.dlg().GetPaintManager().FindControl(place.name);
        ASSERT_NE(control, nullptr) << testsupport::Narrow(place.name);
        const RECT pos = control->GetPos();
        // The whole rectangle is compared in one check, and the actual position is printed on a
        // mismatch so a layout change can be read off directly.
        EXPECT_TRUE(pos.left == place.pos.left && pos.top == place.pos.top && pos.right == place.pos.right &&
                    pos.bottom == place.pos.bottom)
            << testsupport::Narrow(place.name) << " at " << pos.left << "," << pos.top << "," << pos.right
            << "," << pos.bottom;
    }
    auto* width = dynamic_cast<CEditUI*>(open.dlg().GetPaintManager().FindControl(L"width_edit"));
    auto* height = dynamic_cast<CEditUI*>(open.dlg().GetPaintManager().FindControl(L"height_edit"));
    ASSERT_TRUE(width && height);
    // Number-only edits are why typing "4x0-0" in EditsAcceptDigitsOnly keeps only 400.
    EXPECT_TRUE(width->IsNumberOnly());
    EXPECT_TRUE(height->IsNumberOnly());
}

TEST_F(SettingDlgTest, PaintsTheSkinsImages)
{
    // Resize 50 fills half of the track, which runs from x 105 to 205: x 115 lies in the filled
    // part and x 195 in the empty part.
    OpenSetting open(CompressItem(m_image, 50));
    const HWND hwnd = open.dlg().GetHWND();
    ::InvalidateRect(hwnd, nullptr, FALSE);
    ::UpdateWindow(hwnd);
    // Setting this environment variable to a file path saves the painted window as a PNG for
    // inspection.
    if (const char* dump = std::getenv("PICTAVO_SETTINGS_DUMP"))
        settingstest::SavePainted(hwnd, dump);
    // PixelAt returns 0xRRGGBB, so each expected colour is written as that hex value.
    EXPECT_EQ(settingstest::PixelAt(hwnd, 0, 100), 0xAAA6A7u) << "border";
    EXPECT_EQ(settingstest::PixelAt(hwnd, 30, 150), 0xFFFFFFu) << "white background";
    EXPECT_EQ(settingstest::PixelAt(hwnd, 66, 165), 0x5E70C4u) << "confirm button";
    EXPECT_EQ(settingstest::PixelAt(hwnd, 115, 97), 0x5E70C4u) << "resize slider, filled half";
    EXPECT_EQ(settingstest::PixelAt(hwnd, 195, 97), 0xE3E6EFu) << "resize slider, empty half";
}

TEST_F(SettingDlgTest, OpensWithTheItemsSizeAndSettings)
{
    OpenSetting full(CompressItem(m_image));
    // Resize 100 shows the image's own size, read from the file.
    ExpectShown(full, {L"1000", L"500", 100, L"100%"}, "resize 100");
    EXPECT_EQ(full.Slider(L"slider_quality"), 80);
    EXPECT_EQ(full.Text(L"quality_rate"), L"80%");
    EXPECT_EQ(full.dlg().m_nImageWidth, 1000);
    EXPECT_EQ(full.dlg().m_nImageHeight, 500);
    EXPECT_TRUE(full.dlg().m_bInited);

    OpenSetting shrunk(CompressItem(m_image, 33, 60));
    // Resize 33 scales both sides: 1000 * 33 / 100 = 330 and 500 * 33 / 100 = 165.
    ExpectShown(shrunk, {L"330", L"165", 33, L"33%"}, "resize 33");
    EXPECT_EQ(shrunk.Text(L"quality_rate"), L"60%");

    // Stored 1000 x 500 and turned a quarter by its orientation: it converts to 500 x 1000.
    const std::string turned = m_dir / "turned.tif";
    // convert writes a TIFF with an orientation tag; the dialog takes the upright size, 500 x
    // 1000, so resize 50 shows 250 x 500.
    testsupport::CommandOutput("convert -size 1000x500 xc:red -orient RightTop '" + turned + "'");
    OpenSetting upright(CompressItem(turned, 50));
    ExpectShown(upright, {L"250", L"500", 50, L"50%"}, "turned");
    EXPECT_EQ(upright.dlg().m_nImageWidth, 500);
}

TEST_F(SettingDlgTest, ResizeSliderDrivesTheEditsAndTheItemCopy)
{
    OpenSetting open(CompressItem(m_image));
    // SlideTo clicks the track at a point whose value is 35; the edits follow at 350 x 175.
    ASSERT_TRUE(settingstest::SlideTo(&open.dlg(), L"slider_resize", 35));
    ExpectShown(open, {L"350", L"175", 35, L"35%"}, "slid to 35");
    // The resize slider writes the item copy at once, unlike the quality slider.
    EXPECT_EQ(open.dlg().m_item.m_nResize, 35);

    // Below 10 % the slider snaps back to 10.
    ASSERT_TRUE(settingstest::SlideTo(&open.dlg(), L"slider_resize", 4));
    // 10 % of 1000 x 500 is 100 x 50.
    ExpectShown(open, {L"100", L"50", 10, L"10%"}, "slid to 4");
    EXPECT_EQ(open.dlg().m_item.m_nResize, 10);

    ASSERT_TRUE(settingstest::SlideTo(&open.dlg(), L"slider_resize", 100));
    ExpectShown(open, {L"1000", L"500", 100, L"100%"}, "slid to 100");
}

TEST_F(SettingDlgTest, QualitySliderSnapsToFiveAndReachesTheItemOnlyOnConfirm)
{
    OpenSetting open(CompressItem(m_image));
    ASSERT_TRUE(settingstest::SlideTo(&open.dlg(), L"slider_quality", 0));
    // Asked for 0, the slider ends at 5.
    EXPECT_EQ(open.Slider(L"slider_quality"), 5);
    EXPECT_EQ(open.Text(L"quality_rate"), L"5%");
    ASSERT_TRUE(settingstest::SlideTo(&open.dlg(), L"slider_quality", 64));
    EXPECT_EQ(open.Text(L"quality_rate"), L"64%");
    // Quality 64 is shown, but the item copy keeps 80 until confirm.
    EXPECT_EQ(open.dlg().m_item.m_nQuality, 80);
    // The quality slider leaves the size alone.
    ExpectShown(open, {L"1000", L"500", 100, L"100%"}, "after quality");
}

TEST_F(SettingDlgTest, LeavingAnEditClampsItAndKeepsTheRatio)
{
    OpenSetting open(CompressItem(m_image));
    struct Case
    {
        LPCTSTR edit;
        const wchar_t* typed;
        Shown shown;
    };
    // The rows run in order on one dialog. Width 333 gives rate 333 * 100 / 1000 = 33 and height
    // 166, with the .5 dropped. Height 100 gives 20 %, so width 200. A value beyond int clamps to
    // the full size.
    const Case cases[] = {
        {L"width_edit", L"2000", {L"1000", L"500", 100, L"100%"}}, // above the size
        {L"width_edit", L"50", {L"100", L"50", 10, L"10%"}},       // below 10 %
        {L"width_edit", L"333", {L"333", L"166", 33, L"33%"}},     // 500 x 33.3 / 100
        {L"width_edit", L"", {L"100", L"50", 10, L"10%"}},         // empty reads 0
        {L"height_edit", L"100", {L"200", L"100", 20, L"20%"}},
        {L"height_edit", L"9999999999", {L"1000", L"500", 100, L"100%"}}, // beyond int
        {L"height_edit", L"10", {L"100", L"50", 10, L"10%"}},
    };
    for (const Case& c : cases)
    {
        // The step label names the edit and the typed text for the failure message.
        const std::string step = testsupport::Narrow(c.edit) + " <- '" + testsupport::Narrow(c.typed) + "'";
        // A false result means the focus stayed in the edit, so the dialog never acted on the
        // typed text.
        ASSERT_TRUE(settingstest::TypeAndLeave(&open.dlg(), c.edit, c.typed)) << step;
        ExpectShown(open, c.shown, step.c_str());
    }
    // The edits move the slider only; the item copy takes it on confirm.
    EXPECT_EQ(open.dlg().m_item.m_nResize, 100);
}

TEST_F(SettingDlgTest, EditsAcceptDigitsOnly)
{
    OpenSetting open(CompressItem(m_image));
    // The letters and the dash are dropped, leaving 400, which is 40 % of 1000, so the height
    // becomes 200.
    ASSERT_TRUE(settingstest::TypeAndLeave(&open.dlg(), L"width_edit", L"4x0-0"));
    ExpectShown(open, {L"400", L"200", 40, L"40%"}, "letters dropped");
}

TEST_F(SettingDlgTest, ConfirmWritesTheItemCopyAndReturnsTwo)
{
    OpenSetting open(CompressItem(m_image));
    ASSERT_TRUE(settingstest::SlideTo(&open.dlg(), L"slider_resize", 35));
    ASSERT_TRUE(settingstest::SlideTo(&open.dlg(), L"slider_quality", 64));
    // A width typed last still counts: leaving the edit for the button moves the slider.
    ASSERT_TRUE(settingstest::TypeAndLeave(&open.dlg(), L"width_edit", L"500"));
    // After the click on btnOk, ShowModal returns 2 and the window is already destroyed.
    ASSERT_TRUE(dialogtest::ClickControl(&open.dlg(), L"btnOk"));
    EXPECT_EQ(open.dlg().ShowModal(), 2u);
    // 500 of 1000 typed last gives 50, replacing the 35 set by the slider.
    EXPECT_EQ(open.dlg().m_item.m_nResize, 50);
    EXPECT_EQ(open.dlg().m_item.m_nQuality, 64);
    EXPECT_EQ(open.dlg().m_item.m_nId, 7);
    EXPECT_FALSE(::IsWindow(open.dlg().GetHWND()));
    // The owner is enabled again once the modal loop ends.
    EXPECT_TRUE(::IsWindowEnabled(open.owner()));
}

TEST_F(SettingDlgTest, CloseButtonLeavesTheSettingsAndKeysDoNotCloseIt)
{
    OpenSetting open(CompressItem(m_image, 70, 90));
    ASSERT_TRUE(settingstest::SlideTo(&open.dlg(), L"slider_quality", 20));
    const HWND hwnd = open.dlg().GetHWND();
    // Enter and Escape are injected before the close click; ShowModal still returns 0, the close
    // button's result, and not 2.
    platform::headless::InjectMessage(hwnd, WM_KEYDOWN, VK_RETURN, 0);
    platform::headless::InjectMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(dialogtest::ClickControl(&open.dlg(), L"closeBtn"));
    EXPECT_EQ(open.dlg().ShowModal(), 0u);
    // The resize slider was not moved, so the copy still holds the row's values.
    EXPECT_EQ(open.dlg().m_item.m_nResize, 70);
    // Quality was moved to 20 but never confirmed, so the copy keeps the row's 90.
    EXPECT_EQ(open.dlg().m_item.m_nQuality, 90);
}

// A file ImageMagick cannot read: the size is unknown, the edits stay 0 and nothing divides
// by it; the sliders still work and confirm still writes them. A FIFO named like an image
// is refused at once instead of freezing the window.
TEST(SettingDlgUnknownSize, EditsStayZeroAndTheSliderKeepsItsValue)
{
    // A plain test without the fixture, since no readable image is wanted here.
    TempDir dir("broken");
    const std::string broken = dir / "broken.png";
    // Bytes that are not a readable image, written under a .png name.
    testsupport::WriteFile(broken, std::string("\x89PNG\r\n\x1a\n not really a picture", 30));
    const std::string fifo = dir / "pipe.jpg";
    // A reader opening a FIFO blocks until some writer opens it, which is the freeze this test
    // guards against.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Should the size query block on the FIFO, a writer releases it after a while and the
    // test fails instead of hanging.
    std::atomic<bool> opened{false};
    std::atomic<bool> blocked{false};
    // Waits up to 1000 * 10 ms = 10 s for the first dialog. If none has opened by then, it marks
    // the run as blocked and opens the FIFO for writing without blocking, which releases a reader
    // stuck in open.
    std::thread watchdog([&] {
        for (int waited = 0; waited < 1000 && !opened; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!opened)
        {
            blocked = true;
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        }
    });
    // Three unreadable cases: the FIFO, the corrupt file and a path that does not exist.
    for (const std::string& path : {fifo, broken, dir / "missing.jpg"})
    {
        OpenSetting open(CompressItem(path, 60));
        // Setting this after the first dialog has opened stops the watchdog's wait.
        opened = true;
        // blocked is true only if the watchdog had to release the dialog, so the size query waited
        // on the FIFO.
        EXPECT_FALSE(blocked) << path;
        EXPECT_EQ(open.dlg().m_nImageWidth, 0);
        EXPECT_EQ(open.dlg().m_nImageHeight, 0);
        // The item's resize of 60 is still shown even though the size is 0 x 0.
        ExpectShown(open, {L"0", L"0", 60, L"60%"}, "opened");

        ASSERT_TRUE(settingstest::TypeAndLeave(&open.dlg(), L"width_edit", L"500"));
        // A typed width changes nothing while the size is 0: the edits stay 0 and the slider stays
        // at 60.
        ExpectShown(open, {L"0", L"0", 60, L"60%"}, "width typed");
        ASSERT_TRUE(settingstest::TypeAndLeave(&open.dlg(), L"height_edit", L""));
        ExpectShown(open, {L"0", L"0", 60, L"60%"}, "height emptied");

        // The slider still moves and still updates its label without a size.
        ASSERT_TRUE(settingstest::SlideTo(&open.dlg(), L"slider_resize", 35));
        ExpectShown(open, {L"0", L"0", 35, L"35%"}, "slid");
        ASSERT_TRUE(dialogtest::ClickControl(&open.dlg(), L"btnOk"));
        EXPECT_EQ(open.dlg().ShowModal(), 2u);
        EXPECT_EQ(open.dlg().m_item.m_nResize, 35);
        // Quality was never moved, so confirm writes the item's 80.
        EXPECT_EQ(open.dlg().m_item.m_nQuality, 80);
    }
    // The watchdog ends after at most about 10 s, either once opened is set or after it has
    // released the FIFO.
    watchdog.join();
}
