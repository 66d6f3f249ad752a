// The real PictavoSetup from an installed release layout (cmake --install) into the test's
// HOME, over an earlier install whose program is still running: the four pages, the overwrite
// question, the installed files, manifest, entries and registry values, and the installed
// Pictavo started from the finish page. A record that cannot be written is a failed step, and
// what was copied is then removed by its own Uninst. A setup over a folder to which the updater
// is applying a package waits for the whole new version and then installs over it.
#include "tests/e2e/ReleaseDisplayTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServer.h"

#include "common/http/Base64.h"
#include "common/install/InstallManifest.h"
#include "common/install/RegSettings.h"
#include "tests/support/ApplyRun.h"
#include "tests/support/InstallKit.h"
#include "tests/support/TestServers.h"

#include "platform/Firewall.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <tuple>

using namespace e2e;
namespace fs = std::filesystem;

namespace
{
// Centres of the wizard's controls in window coordinates (the skin's 640 x 400 layout).
constexpr int kInstallX = 340, kInstallY = 304;
constexpr int kProtocolX = 140, kProtocolY = 364;
constexpr int kExtendX = 560, kExtendY = 363;
constexpr int kBackX = 50, kBackY = 35;
constexpr int kStartX = 320, kStartY = 304;
constexpr int kCloseX = 614, kCloseY = 21;
// The uninstaller's "直接卸载" and "卸载完成" (its 640 x 400 layout).
constexpr int kUninstallX = 152, kUninstallY = 352;
constexpr int kOverX = 320, kOverY = 352;

// A blue button where the page before had white: COLORREF is 0x00BBGGRR.
bool IsBlue(COLORREF pixel)
{
    return pixel != Screenshot::kNone && ((pixel >> 16) & 0xFF) > 150 && (pixel & 0xFF) < 130;
}

class SetupE2eTest : public ReleaseDisplayTest
{
protected:
    SetupE2eTest() : ReleaseDisplayTest("e2e-setup") {}

    // The release's setup started from its folder, then its install button clicked until a box
    // asks or tells something; the box is answered at offsetX from its middle ("是" +70, "否"
    // -70, "确定" 0) and gone.
    void InstallAndAnswer(int offsetX, const char* what)
    {
        XServer::Run("cd '" + m_dist + "' && ./PictavoSetup >'" + (m_dir / "setup.out") + "' 2>&1 &");
        m_setup = FindWindow("^Pictavo安装程序$");
        ASSERT_FALSE(m_setup.empty()) << testsupport::ReadFile(m_dir / "setup.out");
        ASSERT_TRUE(
            ClickUntil(m_setup, kInstallX, kInstallY, [] { return !FindWindow("^提示$", 0).empty(); }));
        const std::string box = FindWindow("^提示$", 10000);
        ASSERT_FALSE(box.empty()) << what;
        const auto [width, height] = Size(box);
        Click(box, width / 2 + offsetX, height - 60);
        ASSERT_TRUE(WaitUntil([&] { return FindWindow("^提示$", 200).empty(); }, 5000));
    }
};
} // namespace

TEST_F(SetupE2eTest, InstallsOverARunningEarlierInstallAndStartsPictavo)
{
    if (IsSkipped())
        return;
    // An earlier install, registered, whose program still runs from its folder.
    const std::string installDir = m_home + "/.local/opt/Pictavo";
    fs::create_directories(installDir);
    fs::copy_file(testsupport::TestBinaryDir() + "/common_sleeper", installDir + "/Pictavo");
    CRegSettings(HKEY_LOCAL_MACHINE, kProductRegKey, false, true)
        .SetValue(L"installDir", testsupport::Wide(installDir).c_str());
    XServer::Run("'" + installDir + "/Pictavo' 60000 >/dev/null 2>&1 &");
    // The install report goes to a server of the test's own.
    httptest::LocalHttpServer statistics;
    ASSERT_TRUE(statistics.ok());
    testsupport::WriteFile(m_dist + "/PictavoInstaller/config.ini",
                           "[Config]\ninstall_statistics_url=" + statistics.Url("/echo") + "\n");
    ASSERT_TRUE(WaitUntil([&] { return RunningFrom(installDir + "/Pictavo") == 1; }, 5000));

    XServer::Run("cd '" + m_dist + "' && ./PictavoSetup >'" + (m_dir / "setup.out") + "' 2>&1 &");
    m_setup = FindWindow("^Pictavo安装程序$");
    ASSERT_FALSE(m_setup.empty()) << testsupport::ReadFile(m_dir / "setup.out");
    EXPECT_EQ(Size(m_setup), std::make_pair(640, 400));
    Shoot(m_setup, "setup-welcome");

    Click(m_setup, kExtendX, kExtendY);
    EXPECT_TRUE(WaitUntil([&] { return Size(m_setup) == std::make_pair(640, 440); }, 5000))
        << "folder bar not shown";
    Shoot(m_setup, "setup-welcome-folder");
    Click(m_setup, kProtocolX, kProtocolY);
    EXPECT_TRUE(WaitUntil([&] { return Size(m_setup) == std::make_pair(640, 400); }, 5000));
    Shoot(m_setup, "setup-licence");
    Click(m_setup, kBackX, kBackY);

    ASSERT_TRUE(ClickUntil(m_setup, kInstallX, kInstallY, [] { return !FindWindow("^提示$", 0).empty(); }));
    const std::string question = FindWindow("^提示$", 10000);
    ASSERT_FALSE(question.empty()) << "no overwrite question";
    const auto [width, height] = Size(question);
    Click(question, width / 2 + 70, height - 60); // "是"
    ASSERT_TRUE(WaitUntil([&] { return FindWindow("^提示$", 200).empty(); }, 5000));
    // The worker ends the running program and pauses before it copies: the progress page.
    Shoot(m_setup, "setup-progress");
    // Closing is refused while the worker runs, by the close button and by the keyboard.
    Click(m_setup, kCloseX, kCloseY);
    XServer::Run("xdotool windowfocus --sync " + m_setup + " key alt+F4");

    // The finish page's button is blue where the progress page is white.
    ASSERT_TRUE(WaitUntil([&] { return IsBlue(PixelAt(m_setup, kStartX, kStartY + 15)); }, 20000))
        << "the finish page did not come";
    Shoot(m_setup, "setup-finish");

    EXPECT_EQ(RunningFrom(installDir + "/Pictavo"), 0) << "the old program runs on";
    EXPECT_EQ(ProductValue(L"installDir"), testsupport::Wide(installDir));
    EXPECT_EQ(ProductValue(L"MachineId").size(), 32u);
    EXPECT_EQ(ProductValue(L"installDirCreated"), L"0");
    EXPECT_TRUE(platform::FirewallStore::Find(L"Pictavo", nullptr));
    CInstallManifest manifest;
    ASSERT_TRUE(manifest.Load(testsupport::Wide(installDir)));
    for (const char* file : {"Pictavo", "libDuiLib.so", "config.ini", "icon.png", "magick/policy.xml"})
    {
        EXPECT_TRUE(fs::exists(testsupport::Join(installDir, file))) << file;
        EXPECT_NE(std::find(manifest.Files().begin(), manifest.Files().end(), testsupport::Wide(file)),
                  manifest.Files().end())
            << file;
    }
    EXPECT_FALSE(fs::exists(installDir + "/PictavoSetup"));
    ASSERT_TRUE(WaitUntil([&] { return statistics.RequestCount() > 0; }, 5000)) << "no install report";
    const httptest::SeenPost report = statistics.LastPost();
    EXPECT_EQ(report.target, "/echo?versionid=&version=1.0.0.0&qudao=guanwan");
    const std::string base64 = report.body.substr(report.body.find('=') + 1);
    const std::string json = Base64Decode(base64.c_str(), static_cast<int>(base64.size()));
    EXPECT_NE(json.find("\"install\":0"), std::string::npos) << json;
    EXPECT_NE(json.find("\"machineid\":\"" + testsupport::Narrow(ProductValue(L"MachineId")) + "\""),
              std::string::npos)
        << json;
    for (const std::string& entry :
         {m_home + "/Desktop/Pictavo.desktop", m_home + "/.local/share/applications/Pictavo/Pictavo.desktop",
          m_home + "/.local/share/applications/Pictavo/卸载 Pictavo.desktop"})
        EXPECT_TRUE(fs::exists(entry)) << entry;

    Click(m_setup, kStartX, kStartY);
    m_pictavo = FindWindow("^Pictavo$");
    ASSERT_FALSE(m_pictavo.empty()) << "the installed Pictavo did not show its window";
    const std::string pid = Trim(XServer::Output("xdotool getwindowpid " + m_pictavo));
    EXPECT_EQ(fs::read_symlink("/proc/" + pid + "/exe").string(), installDir + "/Pictavo");
    EXPECT_TRUE(WaitUntil([&] { return FindWindow("^Pictavo安装程序$", 200).empty(); }, 5000));
    m_setup.clear();
}

// A folder of the user's own where the product would go: the setup asks first, and "否" leaves
// the folder and everything else untouched, the wizard still on its first page. Without a
// programs folder to propose, installing is refused as an invalid folder.
TEST_F(SetupE2eTest, AsksBeforeUsingAUsersFolderAndRefusesAnInvalidOne)
{
    if (IsSkipped())
        return;
    const std::string folder = m_home + "/.local/opt/Pictavo";
    fs::create_directories(folder);
    testsupport::WriteFile(folder + "/mine.txt", "the user's own file");

    XServer::Run("cd '" + m_dist + "' && ./PictavoSetup >'" + (m_dir / "setup.out") + "' 2>&1 &");
    m_setup = FindWindow("^Pictavo安装程序$");
    ASSERT_FALSE(m_setup.empty()) << testsupport::ReadFile(m_dir / "setup.out");
    ASSERT_TRUE(ClickUntil(m_setup, kInstallX, kInstallY, [] { return !FindWindow("^提示$", 0).empty(); }));
    std::string question = FindWindow("^提示$", 10000);
    ASSERT_FALSE(question.empty()) << "no question before using the user's folder";
    auto [width, height] = Size(question);
    Click(question, width / 2 - 70, height - 60); // "否"
    ASSERT_TRUE(WaitUntil([&] { return FindWindow("^提示$", 200).empty(); }, 5000));
    EXPECT_FALSE(FindWindow("^Pictavo安装程序$", 2000).empty()) << "the wizard closed";
    EXPECT_EQ(Size(m_setup), std::make_pair(640, 400));
    EXPECT_FALSE(fs::exists(folder + "/Pictavo"));
    EXPECT_FALSE(fs::exists(folder + "/install.manifest"));
    EXPECT_EQ(testsupport::ReadFile(folder + "/mine.txt"), "the user's own file");
    EXPECT_TRUE(ProductValue(L"installDir").empty());
    Click(m_setup, kCloseX, kCloseY);
    ASSERT_TRUE(WaitUntil([&] { return RunningFrom(m_dist + "/PictavoSetup") == 0; }, 5000))
        << "close did not end it";
    // Until the server has let the ended copy's window go, it would be found in place of the
    // next copy's and clicked in vain.
    ASSERT_TRUE(WaitUntil([&] { return IsGone(m_setup); }, 10000));

    // No programs folder can be had: nothing is proposed, and installing says the folder is invalid.
    fs::remove_all(m_home + "/.local/opt");
    testsupport::WriteFile(m_home + "/.local/opt", "a file where the folder would be");
    XServer::Run("cd '" + m_dist + "' && ./PictavoSetup >>'" + (m_dir / "setup.out") + "' 2>&1 &");
    m_setup = FindWindow("^Pictavo安装程序$");
    ASSERT_FALSE(m_setup.empty());
    const bool answered =
        ClickUntil(m_setup, kInstallX, kInstallY, [] { return !FindWindow("^提示$", 0).empty(); });
    if (!answered)
        Shoot(m_setup, "no-invalid-folder-message");
    ASSERT_TRUE(answered);
    question = FindWindow("^提示$", 10000);
    ASSERT_FALSE(question.empty()) << "no invalid-folder message";
    std::tie(width, height) = Size(question);
    Click(question, width / 2, height - 60); // "确定"
    ASSERT_TRUE(WaitUntil([&] { return FindWindow("^提示$", 200).empty(); }, 5000));
    EXPECT_FALSE(fs::exists("/Pictavo"));
    EXPECT_TRUE(ProductValue(L"installDir").empty());
    EXPECT_EQ(Size(m_setup), std::make_pair(640, 400));
}

// A release without its payload: the failed copy is shown in a message box, the wizard stays on
// its progress page without a finish, nothing is registered, and the window may then be closed.
TEST_F(SetupE2eTest, FailedCopyIsShownAndNeverFinishes)
{
    if (IsSkipped())
        return;
    fs::remove_all(m_dist + "/PictavoInstaller");
    InstallAndAnswer(0, "the failure was not shown"); // "确定"
    if (HasFatalFailure())
        return;
    const COLORREF pixel = PixelAt(m_setup, kStartX, kStartY + 15);
    EXPECT_TRUE(pixel != Screenshot::kNone && (pixel & 0xFF) > 200) << "the finish page came after a failure";
    EXPECT_TRUE(ProductValue(L"installDir").empty());
    EXPECT_TRUE(ProductValue(L"MachineId").empty());
    Click(m_setup, kCloseX, kCloseY);
    EXPECT_TRUE(WaitUntil([&] { return RunningFrom(m_dist + "/PictavoSetup") == 0; }, 5000))
        << "close refused";
    m_setup.clear();
}

// The registry store cannot be written (a FIFO in place of its file): the failed step is shown in
// a message box and never followed by the finish page, and the folder's own Uninst removes what
// was copied, by its manifest.
TEST_F(SetupE2eTest, AnUnwritableRegistryIsShownAsAFailedStepAndTheCopyStaysRemovable)
{
    if (IsSkipped())
        return;
    const std::string hive = platform::RegistryStoreFolder() + "/HKEY_LOCAL_MACHINE.reg";
    fs::create_directories(fs::path(hive).parent_path());
    ASSERT_EQ(::mkfifo(hive.c_str(), 0600), 0);
    const std::string installDir = m_home + "/.local/opt/Pictavo";
    InstallAndAnswer(0, "the failure was not shown"); // "确定"
    if (HasFatalFailure())
        return;
    const std::string log = testsupport::ReadFile(std::string(std::getenv("TMPDIR")) + "Pictavo/install.log");
    EXPECT_NE(log.find("the registry values were not written"), std::string::npos) << log;
    const COLORREF pixel = PixelAt(m_setup, kStartX, kStartY + 15);
    EXPECT_TRUE(pixel != Screenshot::kNone && (pixel & 0xFF) > 200) << "the finish page came after a failure";
    EXPECT_FALSE(platform::FirewallStore::Find(L"Pictavo", nullptr));
    Click(m_setup, kCloseX, kCloseY);
    ASSERT_TRUE(WaitUntil([&] { return RunningFrom(m_dist + "/PictavoSetup") == 0; }, 5000))
        << "close refused";
    m_setup.clear();

    CInstallManifest manifest;
    ASSERT_TRUE(manifest.Load(testsupport::Wide(installDir)));
    ASSERT_TRUE(fs::exists(installDir + "/Uninst"));
    XServer::Run("'" + installDir + "/Uninst' >'" + (m_dir / "uninst.out") + "' 2>&1 &");
    const std::string uninst = FindWindow("^Pictavo卸载程序$");
    ASSERT_FALSE(uninst.empty()) << testsupport::ReadFile(m_dir / "uninst.out");
    Click(uninst, kUninstallX, kUninstallY);
    ASSERT_TRUE(WaitUntil([&] { return IsBlue(PixelAt(uninst, kOverX, kOverY + 12)); }, 15000))
        << "the goodbye page did not come";
    Click(uninst, kOverX, kOverY);
    EXPECT_TRUE(WaitUntil([&] { return UninstallOver(installDir); }, 10000)) << "the copied files stayed";
}

// The real updater applies a package to the registered install and is stopped (SIGSTOP) in the
// middle of moving its files; the real setup is asked to install over it meanwhile. It waits on
// its progress page without copying, and once the updater has finished it installs over the
// whole new version: its own files everywhere it copies, the package's other files kept, and
// nothing of the apply left for a later start to undo.
TEST_F(SetupE2eTest, ASetupDuringAnApplyWaitsForItAndMixesNoVersions)
{
    if (IsSkipped())
        return;
    // The payload's Pictavo is a text here: whichever Pictavo the updater starts when it is
    // done does not run, so it cannot hold a file the setup copies.
    testsupport::WriteFile(m_dist + "/PictavoInstaller/Pictavo", "the setup's main program");
    const std::string install = m_home + "/.local/opt/Pictavo";
    updatekit::MakeInstall(install, "1.0.0.0", "", true);
    updatekit::ApplyRun apply(install, m_dir / "work");
    ASSERT_TRUE(apply.Start("PICTAVO_TEST_STOP_AT=4"));
    ASSERT_TRUE(WaitUntil([&] { return apply.Stopped(); }, 20000))
        << "the updater never reached the middle of its apply";
    const std::string halfway = updatekit::Signature(install + "/Pictavo");

    InstallAndAnswer(70, "no overwrite question"); // "是"
    if (HasFatalFailure())
        return;
    const std::string log = std::string(std::getenv("TMPDIR")) + "Pictavo/install.log";
    // It waits, or (what must not happen) copies under the updater's hands.
    const auto waiting = [&] {
        return testsupport::ReadFile(log).find("an update is being applied") != std::string::npos;
    };
    EXPECT_TRUE(
        WaitUntil([&] { return waiting() || updatekit::Signature(install + "/Pictavo") != halfway; }, 10000));
    EXPECT_TRUE(waiting()) << testsupport::ReadFile(log);
    EXPECT_EQ(updatekit::Signature(install + "/Pictavo"), halfway) << "copied while the update was applied";
    EXPECT_TRUE(apply.Stopped()) << "the updater was ended in its apply";

    apply.Resume();
    EXPECT_EQ(apply.End(), 0);
    EXPECT_TRUE(WaitUntil([&] { return IsBlue(PixelAt(m_setup, kStartX, kStartY + 15)); }, 30000))
        << "the finish page did not come: " << testsupport::ReadFile(log);
    EXPECT_EQ(testsupport::ReadFile(install + "/Pictavo"), "the setup's main program");
    EXPECT_EQ(updatekit::Signature(install + "/Update"),
              updatekit::Signature(m_dist + "/PictavoInstaller/Update"));
    EXPECT_EQ(testsupport::ReadFile(install + "/help.txt"), "help of 2.0.0.0\n") << "the update was undone";
    EXPECT_FALSE(fs::exists(install + "/UpdatePackage")) << "the apply left its files";
    EXPECT_EQ(ProductValue(L"version_str"), L"1.0.0.0");
}
