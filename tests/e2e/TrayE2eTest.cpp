// The real Pictavo in a real XEmbed tray (trayer) on the test display: its icon stands in the
// tray, a right click on it opens the tray menu at the pointer, and "退出" ends the program.
#include "tests/e2e/Screenshot.h"
#include "tests/e2e/WindowManager.h"
#include "tests/support/DisplayFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

using namespace e2e;
namespace fs = std::filesystem;

namespace
{
struct Geometry
{
    int x = -1, y = -1, width = 0, height = 0;
};

Geometry GeometryOf(const std::string& window)
{
    std::istringstream shell(XServer::Output("xdotool getwindowgeometry --shell " + window + " 2>/dev/null"));
    Geometry geometry;
    for (std::string line; std::getline(shell, line);)
    {
        const int value = std::atoi(line.c_str() + line.find('=') + 1);
        if (line.rfind("X=", 0) == 0)
            geometry.x = value;
        else if (line.rfind("Y=", 0) == 0)
            geometry.y = value;
        else if (line.rfind("WIDTH=", 0) == 0)
            geometry.width = value;
        else if (line.rfind("HEIGHT=", 0) == 0)
            geometry.height = value;
    }
    return geometry;
}

// The visible windows with that name, as xdotool lists them.
std::vector<std::string> Windows(const std::string& namePattern)
{
    std::istringstream list(
        XServer::Output("xdotool search --onlyvisible --name '" + namePattern + "' 2>/dev/null"));
    std::vector<std::string> windows;
    for (std::string line; std::getline(list, line);)
    {
        if (!line.empty())
            windows.push_back(line);
    }
    return windows;
}

class TrayE2eTest : public DisplayFixture
{
protected:
    TrayE2eTest() : DisplayFixture({"xdotool", "trayer", "import"}) {}

    void SetUp() override
    {
        DisplayFixture::SetUp();
        if (IsSkipped())
            return;
        // The tray first: the program picks the XEmbed road only when a tray owns the screen.
        ASSERT_TRUE(
            XServer::Run("trayer --edge bottom --align right --widthtype pixel --width 120 --height 28 "
                         "--SetDockType true --transparent false >/dev/null 2>&1 & echo $! >'" +
                         (m_dir / "trayer.pid") + "'"));
        ASSERT_TRUE(WaitUntil([] { return !Windows("^panel$").empty(); }, 10000)) << "trayer did not start";
        fs::copy_file(PICTAVO_PROGRAM, m_dir / "Pictavo");
        fs::permissions(m_dir / "Pictavo", fs::perms::owner_all);
    }

    void TearDown() override
    {
        const std::string trayer = testsupport::ReadFile(m_dir / "trayer.pid");
        if (!trayer.empty())
            XServer::Run("kill " + trayer + " 2>/dev/null");
        const std::string other = testsupport::ReadFile(m_dir / "other.pid");
        if (!other.empty())
            XServer::Run("kill " + other + " 2>/dev/null");
        if (!m_pictavoPid.empty())
            XServer::Run("kill " + m_pictavoPid + " 2>/dev/null");
    }

    // Starts the copy of Pictavo and waits for its main window and its icon in the tray.
    void StartPictavo()
    {
        m_out = m_dir / "pictavo.out";
        ASSERT_TRUE(XServer::Run("('" + (m_dir / "Pictavo") + "' & echo $! >'" + (m_dir / "pictavo.pid") +
                                 "'; wait $!; echo exit=$?) >'" + m_out + "' 2>&1 &"));
        ASSERT_TRUE(WaitUntil(
            [&] { return !(m_pictavoPid = testsupport::ReadFile(m_dir / "pictavo.pid")).empty(); }, 5000));
        // The main window and the icon both carry the program's name; the icon is the small one.
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const std::string& window : Windows("^Pictavo$"))
                    (GeometryOf(window).height < 64 ? m_icon : m_main) = window;
                return !m_icon.empty() && !m_main.empty();
            },
            15000))
            << testsupport::ReadFile(m_out);
    }

    // A real right click on the icon; the menu's window once it shows.
    std::string OpenMenu()
    {
        const Geometry iconAt = GeometryOf(m_icon);
        XServer::Run("xdotool mousemove " + std::to_string(iconAt.x + iconAt.width / 2) + " " +
                     std::to_string(iconAt.y + iconAt.height / 2) + " click 3");
        std::string menu;
        WaitUntil(
            [&] {
                for (const std::string& window : Windows("^Menu$"))
                    menu = window;
                return !menu.empty();
            },
            10000);
        return menu;
    }

    bool Exited() const { return testsupport::ReadFile(m_out).find("exit=") != std::string::npos; }

    testsupport::TempDir m_dir{"tray"};
    std::string m_pictavoPid;
    std::string m_out;
    std::string m_icon;
    std::string m_main;
};

// The screen centre of xmessage's button: the lowest of the window's descendants.
POINT ButtonOf(const std::string& window)
{
    static const std::regex place(R"((\d+)x(\d+)[+-]\d+[+-]\d+\s+([+-]\d+)([+-]\d+))");
    std::istringstream tree(XServer::Output("xwininfo -tree -id " + window));
    POINT centre{-1, -1};
    int lowest = -1;
    for (std::string line; std::getline(tree, line);)
    {
        std::smatch found;
        if (!std::regex_search(line, found, place) || std::stoi(found[4]) <= lowest)
            continue;
        lowest = std::stoi(found[4]);
        centre = POINT{std::stoi(found[3]) + std::stoi(found[1]) / 2, lowest + std::stoi(found[2]) / 2};
    }
    return centre;
}

void Click(int x, int y)
{
    XServer::Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// Whether the chosen "图片压缩" tab shows on the screen.
bool CompressionTabChosen(const Geometry& mainAt)
{
    Screenshot after;
    return after.Take(DisplayFixture::ShotPath("tray-outside-click")) &&
           after.Pixel(mainAt.x + 356 + 150, mainAt.y + 59 + 22) == RGB(0x5e, 0x70, 0xc4);
}
} // namespace

TEST_F(TrayE2eTest, IconStandsInTheTrayAndItsMenuEndsTheProgram)
{
    StartPictavo();
    const Geometry iconAt = GeometryOf(m_icon);
    const Geometry panel = GeometryOf(Windows("^panel$").front());
    EXPECT_GE(iconAt.x, panel.x);
    EXPECT_GE(iconAt.y, panel.y);

    // A real right click on the icon: the menu opens upward from the pointer at the screen's
    // bottom right, inside the screen.
    const std::string menu = OpenMenu();
    ASSERT_FALSE(menu.empty()) << "no tray menu";
    const Geometry menuAt = GeometryOf(menu);
    EXPECT_EQ(100, menuAt.width);
    EXPECT_EQ(48, menuAt.height);
    EXPECT_EQ(iconAt.y + iconAt.height / 2, menuAt.y + menuAt.height);
    std::istringstream screen(XServer::Output("xdotool getdisplaygeometry"));
    int screenWidth = 0;
    screen >> screenWidth;
    EXPECT_LE(menuAt.x + menuAt.width, screenWidth);

    Screenshot shot;
    ASSERT_TRUE(shot.Take(ShotPath("tray-menu")));
    // The menu's white face is on the screen where its window is.
    EXPECT_EQ(0xFFFFFFu, shot.Pixel(menuAt.x + 12, menuAt.y + 24) & 0xFFFFFFu);

    // A click outside, on the main window's "图片压缩" tab: the menu closes and the click still
    // chooses the tab, as with any desktop menu.
    const Geometry mainAt = GeometryOf(m_main);
    Click(mainAt.x + 356 + 150, mainAt.y + 59 + 22);
    EXPECT_TRUE(WaitUntil([] { return Windows("^Menu$").empty(); }, 10000)) << "the menu stayed open";
    EXPECT_TRUE(WaitUntil([&] { return CompressionTabChosen(mainAt); }, 10000))
        << "the click did not reach the tab";

    // The menu again, for its last row: "退出", the second row, ends the program with 0 and its
    // icon goes from the tray.
    ASSERT_FALSE(OpenMenu().empty()) << "no tray menu";
    Click(menuAt.x + 50, menuAt.y + 35);
    EXPECT_TRUE(
        WaitUntil([&] { return testsupport::ReadFile(m_out).find("exit=0") != std::string::npos; }, 15000))
        << testsupport::ReadFile(m_out);
    EXPECT_TRUE(Windows("^Pictavo$").empty());
    m_pictavoPid.clear();
}

// Shows an xmessage named "other" whose button's centre lies on the point (no window manager
// here: the window mapped last stands on top); its window, or an empty text when it never showed.
std::string OtherProgramWithItsButtonAt(POINT at, const fs::path& pidFile)
{
    XServer::Run("xmessage -name other -geometry 160x60+" + std::to_string(at.x - 80) + "+" +
                 std::to_string(at.y - 30) + " 'another program' >/dev/null 2>&1 & echo $! >'" +
                 pidFile.string() + "'");
    if (!DisplayFixture::WaitUntil([] { return !Windows("^other$").empty(); }, 10000))
        return std::string();
    const std::string other = Windows("^other$").front();
    const Geometry place = GeometryOf(other);
    const POINT button = ButtonOf(other);
    XServer::Run("xdotool windowmove " + other + " " + std::to_string(place.x + at.x - button.x) + " " +
                 std::to_string(place.y + at.y - button.y));
    DisplayFixture::WaitUntil(
        [&] {
            const POINT now = ButtonOf(other);
            return now.x == at.x && now.y == at.y;
        },
        5000);
    return other;
}

// Another program's window appears over the main window's close button while the tray menu is
// open, its button right on the "×". One click there closes the menu and is that program's own
// click, as without the menu: its button ends it, and the close button beneath gets nothing.
// Escape closes the menu too, though no window of Pictavo has the keyboard focus.
TEST_F(TrayE2eTest, PressOnAnotherProgramOverTheWindowClosesTheMenuAndReachesThatProgram)
{
    if (!XServer::HasTool("xmessage") || !XServer::HasTool("xwininfo"))
        GTEST_SKIP() << "xmessage or xwininfo is missing";
    StartPictavo();
    const Geometry mainAt = GeometryOf(m_main);
    const POINT close{mainAt.x + 1000 - 12 - 12, mainAt.y + 13 + 12};
    ASSERT_FALSE(OpenMenu().empty()) << "no tray menu";
    ASSERT_FALSE(OtherProgramWithItsButtonAt(close, m_dir / "other.pid").empty()) << "xmessage did not show";
    const POINT button = ButtonOf(Windows("^other$").front());
    ASSERT_EQ(close.x, button.x);
    ASSERT_EQ(close.y, button.y);

    Click(close.x, close.y);
    EXPECT_TRUE(WaitUntil([] { return Windows("^Menu$").empty(); }, 10000)) << "the menu stayed open";
    EXPECT_TRUE(WaitUntil([] { return Windows("^other$").empty(); }, 10000))
        << "the other program did not get the click";
    // A click the program handles after that press: once it shows, the press is behind it.
    Click(mainAt.x + 356 + 150, mainAt.y + 59 + 22);
    EXPECT_TRUE(WaitUntil([&] { return CompressionTabChosen(mainAt) || Exited(); }, 10000));
    ASSERT_FALSE(Exited()) << testsupport::ReadFile(m_out);

    ASSERT_FALSE(OpenMenu().empty()) << "no tray menu";
    XServer::Run("xdotool key Escape");
    EXPECT_TRUE(WaitUntil([] { return Windows("^Menu$").empty(); }, 10000)) << "Escape left the menu open";
    EXPECT_FALSE(Exited()) << testsupport::ReadFile(m_out);
}

// Under a window manager, which maps the menu's window itself some time after the program shows
// it: the menu closes when another program becomes active, and a click outside it closes it and
// still reaches the window under the pointer, Pictavo's own or another program's.
TEST_F(TrayE2eTest, UnderAWindowManagerAClickOutsideTheMenuReachesItsWindowAndAnotherProgramEndsIt)
{
    for (const char* tool : {"xmessage", "openbox", "xprop", "xwininfo"})
    {
        if (!XServer::HasTool(tool))
            GTEST_SKIP() << tool << " is missing";
    }
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    StartPictavo();
    ASSERT_TRUE(XServer::Run("xmessage -name other -geometry 160x60+10+620 'another program' >/dev/null 2>&1 "
                             "& echo $! >'" +
                             (m_dir / "other.pid") + "'"));
    ASSERT_TRUE(WaitUntil([] { return !Windows("^other$").empty(); }, 10000)) << "xmessage did not show";
    const std::string other = Windows("^other$").front();

    // The main window active, the menu open, then the other program activated.
    char main[32] = {};
    std::snprintf(main, sizeof main, "# 0x%lx", std::stoul(m_main));
    const auto mainActive = [&] {
        return XServer::Output("xprop -root _NET_ACTIVE_WINDOW").find(main) != std::string::npos;
    };
    XServer::Run("xdotool windowactivate " + m_main);
    ASSERT_FALSE(OpenMenu().empty()) << "no tray menu";
    ASSERT_TRUE(WaitUntil(mainActive, 10000)) << XServer::Output("xprop -root _NET_ACTIVE_WINDOW");
    XServer::Run("xdotool windowactivate " + other);
    EXPECT_TRUE(WaitUntil([] { return Windows("^Menu$").empty(); }, 10000)) << "the menu stayed open";

    // A click on the main window's "图片压缩" tab closes the menu and chooses the tab.
    const Geometry mainAt = GeometryOf(m_main);
    ASSERT_FALSE(OpenMenu().empty()) << "no tray menu";
    Click(mainAt.x + 356 + 150, mainAt.y + 59 + 22);
    EXPECT_TRUE(WaitUntil([] { return Windows("^Menu$").empty(); }, 10000)) << "the menu stayed open";
    EXPECT_TRUE(WaitUntil([&] { return CompressionTabChosen(mainAt); }, 10000))
        << "the click did not reach the tab";

    // One click on the other program's button closes the menu and ends that program.
    const POINT button = ButtonOf(other);
    ASSERT_GE(button.x, 0);
    ASSERT_FALSE(OpenMenu().empty()) << "no tray menu";
    Click(button.x, button.y);
    EXPECT_TRUE(WaitUntil([] { return Windows("^Menu$").empty(); }, 10000)) << "the menu stayed open";
    EXPECT_TRUE(WaitUntil([] { return Windows("^other$").empty(); }, 10000))
        << "the other program did not get the click";
    EXPECT_FALSE(Exited()) << testsupport::ReadFile(m_out);

    // A click on the menu's own "退出", which the window manager sees first, is still the menu's.
    const std::string menu = OpenMenu();
    ASSERT_FALSE(menu.empty()) << "no tray menu";
    const Geometry menuAt = GeometryOf(menu);
    Click(menuAt.x + 50, menuAt.y + 35);
    EXPECT_TRUE(
        WaitUntil([&] { return testsupport::ReadFile(m_out).find("exit=0") != std::string::npos; }, 15000))
        << testsupport::ReadFile(m_out);
    m_pictavoPid.clear();
}
