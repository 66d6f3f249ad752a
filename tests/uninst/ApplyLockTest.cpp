// The setup's and the uninstaller's workers on an install folder to which the real updater is
// applying a package, the updater stopped (SIGSTOP) in the middle of moving the files: a short
// wait refuses and changes nothing, a longer one lasts until the apply has ended and then acts on
// the whole new version, so no file of the package is left behind by the uninstall and no
// version is mixed by the setup. A setup over an apply that was cut off (the updater killed)
// undoes it before it copies, so that no later start of Pictavo restores old files over new ones.
#include "common/install/RegSettings.h"
#include "common/install/UpdateJournal.h"
#include "tests/support/ApplyRun.h"
#include "tests/support/DialogKit.h"
#include "tests/support/InstallKit.h"
#include "tests/support/TestSupport.h"
#include "tests/uninst/UninstKit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::Wide;
namespace fs = std::filesystem;

namespace
{
// The step of the apply where the updater stops: files have been moved, others not yet.
constexpr int kMidMove = 4;
constexpr int kSigKillExit = 128 + SIGKILL;
const char* const kNewHelp = "help of 2.0.0.0\n";

class ApplyLockTest : public ::testing::Test
{
protected:
    // An install of version 1.0.0.0 registered in the setup folder's store, a package of 2.0.0.0
    // waiting in it, and the updater ready to apply it.
    std::string Prepare(const std::string& name)
    {
        const std::string work = m_root / name;
        const std::string install = work + "/inst";
        updatekit::MakeInstall(install, "1.0.0.0", "", true);
        m_apply = std::make_unique<updatekit::ApplyRun>(install, work);
        return install;
    }

    static bool Ended(const std::function<bool()>& running)
    {
        return testsupport::WaitUntil([&] { return !running(); }, std::chrono::seconds(30));
    }

    setuptest::SetupFolder m_setup{uninsttest::Payload()};
    testsupport::TempDir m_root{"apply"};
    std::unique_ptr<updatekit::ApplyRun> m_apply;
};
} // namespace

TEST_F(ApplyLockTest, AnUninstallDuringAnApplyWaitsForItThenRemovesTheWholeNewVersion)
{
    const std::string install = Prepare("during");
    ASSERT_TRUE(m_apply->Start("PICTAVO_TEST_STOP_AT=" + std::to_string(kMidMove)));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_apply->Stopped(); }, std::chrono::seconds(20)))
        << "the updater never reached the middle of its apply";
    ASSERT_TRUE(Exists(install + "/UpdatePackage/journal"));
    {
        // The apply does not end in time: nothing is removed and the removal is no success.
        CUninstMgr worker;
        worker.SetApplyWait(200);
        worker.m_strInstallDir = Wide(install);
        ASSERT_TRUE(worker.BeginUnInstallThread());
        ASSERT_TRUE(Ended([&] { return worker.IsRunning(); }));
        EXPECT_EQ(worker.Remaining(), std::vector<std::wstring>{Wide(install)});
        EXPECT_TRUE(Exists(install + "/Pictavo"));
        EXPECT_TRUE(Exists(install + "/install.manifest"));
        EXPECT_FALSE(updatekit::RegistryValue(L"installDir").empty());
    }
    dialogtest::LogLines log;
    CUninstMgr worker;
    worker.m_strInstallDir = Wide(install);
    ASSERT_TRUE(worker.BeginUnInstallThread());
    ASSERT_TRUE(log.WaitFor(L"an update is being applied", 10000)) << "the uninstall did not wait";
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_TRUE(m_apply->Stopped());
    EXPECT_TRUE(Exists(install + "/Pictavo")) << "removed while the update was applied";
    m_apply->Resume();
    ASSERT_TRUE(Ended([&] { return worker.IsRunning(); }));
    EXPECT_EQ(m_apply->End(), 0);

    EXPECT_TRUE(worker.Remaining().empty()) << testsupport::Narrow(worker.Remaining().front());
    for (const std::string& file : updatekit::PackageFiles())
        EXPECT_FALSE(Exists(testsupport::Join(install, file))) << file;
    for (const char* file :
         {"Update", "config.ini", "magick/policy.xml", "install.manifest", "UpdatePackage"})
        EXPECT_FALSE(Exists(testsupport::Join(install, file))) << file;
    EXPECT_TRUE(updatekit::RegistryValue(L"installDir").empty());
}

TEST_F(ApplyLockTest, ASetupWaitsForAnApplyAndUndoesACutOffOneBeforeItCopies)
{
    const std::string install = Prepare("during");
    ASSERT_TRUE(m_apply->Start("PICTAVO_TEST_STOP_AT=" + std::to_string(kMidMove)));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_apply->Stopped(); }, std::chrono::seconds(20)))
        << "the updater never reached the middle of its apply";
    // Signatures, not contents: a failure must not print a program.
    const std::string halfway = updatekit::Signature(install + "/Pictavo");
    {
        CInstallMgr worker;
        worker.SetApplyWait(200);
        worker.SetInstallDir(Wide(install));
        ASSERT_TRUE(worker.BeginInstallThread());
        ASSERT_TRUE(Ended([&] { return worker.IsRunning(); }));
        EXPECT_EQ(updatekit::Signature(install + "/Pictavo"), halfway)
            << "copied while the update was applied";
        EXPECT_EQ(updatekit::RegistryValue(L"version_str"), "1.0.0.0");
    }
    {
        dialogtest::LogLines log;
        CInstallMgr worker;
        worker.SetInstallDir(Wide(install));
        ASSERT_TRUE(worker.BeginInstallThread());
        ASSERT_TRUE(log.WaitFor(L"an update is being applied", 10000)) << "the setup did not wait";
        EXPECT_EQ(updatekit::Signature(install + "/Pictavo"), halfway)
            << "copied while the update was applied";
        m_apply->Resume();
        ASSERT_TRUE(Ended([&] { return worker.IsRunning(); }));
        EXPECT_EQ(m_apply->End(), 0);
    }
    // The setup's files over the whole new version: the package's other files and nothing of
    // the apply left.
    EXPECT_EQ(updatekit::Signature(install + "/Pictavo"), "12:main program");
    EXPECT_EQ(updatekit::Signature(install + "/Update"), "7:updater");
    EXPECT_EQ(updatekit::Signature(install + "/libDuiLib.so"), "17:framework library");
    EXPECT_EQ(ReadFile(install + "/help.txt"), kNewHelp);
    EXPECT_FALSE(Exists(install + "/UpdatePackage"));

    // An apply cut off in its middle: the setup undoes it first, and a later start finds
    // nothing to restore over the setup's files.
    const std::string again = Prepare("cut-off");
    ASSERT_TRUE(m_apply->Start("PICTAVO_TEST_KILL_AT=" + std::to_string(kMidMove)));
    ASSERT_EQ(m_apply->End(), kSigKillExit);
    ASSERT_TRUE(Exists(again + "/UpdatePackage/journal"));
    CInstallMgr worker;
    worker.SetInstallDir(Wide(again));
    ASSERT_TRUE(worker.BeginInstallThread());
    ASSERT_TRUE(Ended([&] { return worker.IsRunning(); }));
    EXPECT_FALSE(Exists(again + "/UpdatePackage/journal"));
    EXPECT_EQ(CUpdateJournal(Wide(again)).Recover(), CUpdateJournal::Outcome::None);
    EXPECT_EQ(updatekit::Signature(again + "/Pictavo"), "12:main program");
    EXPECT_EQ(ReadFile(again + "/help.txt"), "help of 1.0.0.0\n") << "the cut-off update was not undone";
}

TEST_F(ApplyLockTest, AnUpdaterWaitsForTheSetupOrUninstallThatHoldsTheFolderBeforeItApplies)
{
    const std::string install = Prepare("held");
    const std::string before = updatekit::Signature(install + "/Pictavo");
    auto holder = std::make_unique<CApplyLock>(Wide(install));
    ASSERT_TRUE(holder->Held());
    ASSERT_TRUE(m_apply->Start("PICTAVO_TEST_STOP_AT=0"));
    const std::string log = std::string(m_root / "held") + "/Pictavo/update.log";
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return ReadFile(log).find("is changing the folder; waiting") != std::string::npos; },
        std::chrono::seconds(20)))
        << ReadFile(log);
    EXPECT_EQ(updatekit::Signature(install + "/Pictavo"), before);
    EXPECT_FALSE(Exists(install + "/UpdatePackage/journal"));
    holder.reset();
    EXPECT_EQ(m_apply->End(), 0);
    EXPECT_EQ(updatekit::Signature(install + "/Pictavo"), "16:new main program");
    EXPECT_EQ(ReadFile(install + "/help.txt"), kNewHelp);
}
