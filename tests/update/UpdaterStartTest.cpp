// The real updater works only in a folder that is Pictavo's: the registered install, or a
// folder whose manifest makes it an install (it stops programs and replaces files there). It
// refuses any other folder before showing anything and touches nothing in it, and on that road
// too its temporary copy goes.
#include "tests/support/ChildProcess.h"
#include "tests/support/InstallKit.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace updatekit;

namespace
{
// Every look at a condition here reads the file system or the process table.
constexpr std::chrono::milliseconds kLook{20};
} // namespace

TEST(UpdaterStartTest, ExitsWithMinusOneForAWrongArgumentCountOrAFolderThatIsNoPictavoInstall)
{
    testsupport::TempDir root("start");
    const std::string install = root / "inst";
    MakeInstall(install, "1.0.0.0", "", true);
    // Folders that look like installs but are none by their own description.
    const std::string noManifest = root / "no manifest";
    const std::string otherList = root / "other list";
    const std::string linkedProgram = root / "linked program";
    for (const std::string& folder : {noManifest, otherList, linkedProgram})
    {
        MakeInstall(folder, "1.0.0.0", "", true);
        fs::create_directories(folder + "/UpdatePackage");
        testsupport::WriteFile(folder + "/UpdatePackage/Update.zip", std::string(200, 'x'));
    }
    Register(install, "1.0.0.0");
    fs::remove(noManifest + "/install.manifest");
    testsupport::WriteFile(otherList + "/install.manifest", "PICTAVO-MANIFEST 1\nF Update\nF help.txt\n");
    fs::remove(linkedProgram + "/Pictavo");
    fs::create_symlink(install + "/Pictavo", linkedProgram + "/Pictavo");
    // The updater's exit code, run headless.
    const auto runUpdater = [](const std::string& program, const std::vector<std::string>& args) {
        testsupport::ChildProcess updater;
        if (!updater.StartProgram(program, args,
                                  {.environment = {"DISPLAY", "WAYLAND_DISPLAY", "PICTAVO_TEST_PAUSE_MS=0"},
                                   .shareOutput = true}))
            return -1;
        return testsupport::ExitCode(updater.Wait());
    };

    EXPECT_EQ(runUpdater(BuiltUpdate(), {}), 255);
    EXPECT_EQ(runUpdater(BuiltUpdate(), {install, install}), 255);
    for (const std::string& folder : {noManifest, otherList, linkedProgram})
        EXPECT_EQ(runUpdater(BuiltUpdate(), {folder}), 255) << folder;
    EXPECT_EQ(runUpdater(BuiltUpdate(), {root / "missing"}), 255);

    // Refused from its temporary copy, as Pictavo starts it: the copy goes all the same.
    const std::string copy = std::string(std::getenv("TMPDIR")) + "PictavoUpdate";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{noManifest}, std::vector<std::string>{}})
    {
        fs::create_directories(copy);
        fs::copy_file(BuiltUpdate(), copy + "/Update");
        fs::copy_file(BuiltUiLibrary(), copy + "/libDuiLib.so");
        EXPECT_EQ(runUpdater(copy + "/Update", args), 255);
        EXPECT_TRUE(
            testsupport::WaitUntil([&] { return !fs::exists(copy); }, std::chrono::seconds(15), kLook))
            << "the refused updater's copy stayed";
    }

    // The registered folder without Pictavo in it.
    fs::remove(install + "/Pictavo");
    EXPECT_EQ(runUpdater(BuiltUpdate(), {install}), 255);

    const std::string log = testsupport::ReadFile(std::string(std::getenv("TMPDIR")) + "Pictavo/update.log");
    for (const std::string& folder : {noManifest, otherList, linkedProgram, install})
        EXPECT_NE(log.find("strMainExeDir=" + folder + "\n"), std::string::npos) << log;
    for (const std::string& folder : {noManifest, otherList, linkedProgram})
        EXPECT_EQ(testsupport::ReadFile(folder + "/UpdatePackage/Update.zip"), std::string(200, 'x'))
            << "nothing is touched in " << folder;
    EXPECT_EQ(RegistryValue(L"version_str"), "1.0.0.0");
}

// Run from the install folder itself (as a user might start it), the updater applies the
// package and restarts Pictavo, but removes nothing: only its own temporary copy may go.
TEST(UpdaterStartTest, RunFromTheInstallFolderItRemovesNothingThere)
{
    testsupport::TempDir root("own");
    const std::string install = root / "inst";
    MakeInstall(install, "1.0.0.0", "", true);
    testsupport::WriteFile(install + "/my notes.txt", "the user's own\n");
    fs::create_directories(root / "tree/docs");
    testsupport::WriteFile(root / "tree/help.txt", "help of NEW\n");
    testsupport::WriteFile(root / "tree/docs/notes.txt", "notes of NEW\n");
    fs::create_directories(install + "/UpdatePackage");
    ASSERT_TRUE(ZipFolder(root / "tree", install + "/UpdatePackage/Update.zip"));
    testsupport::WriteFile(install + "/UpdatePackage/update.ini", "[CONFIG]\nversion_str=2.0.0.0\n");
    std::vector<std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(install))
    {
        if (entry.path().string().find("/UpdatePackage") == std::string::npos)
            before.push_back(entry.path());
    }

    testsupport::ChildProcess updater;
    ASSERT_TRUE(updater.StartProgram(
        install + "/Update", {install},
        {.environment = {"DISPLAY", "WAYLAND_DISPLAY", "PICTAVO_TEST_PAUSE_MS=0"}, .shareOutput = true}));
    EXPECT_EQ(testsupport::ExitCode(updater.Wait()), 0);
    EXPECT_EQ(testsupport::ReadFile(install + "/help.txt"), "help of NEW\n") << "the package was not applied";
    // The restarted Pictavo is ended; a removal would follow the updater's end at once.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return FindRunning(install + "/Pictavo") > 0; },
                                       std::chrono::seconds(15), kLook));
    ::kill(FindRunning(install + "/Pictavo"), SIGKILL);
    const std::string temp = std::getenv("TMPDIR");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !fs::exists(temp + "_update_acc.sh"); },
                                       std::chrono::seconds(15), kLook));
    for (const std::string& path : before)
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(testsupport::ReadFile(install + "/my notes.txt"), "the user's own\n");
    const std::string log = testsupport::ReadFile(temp + "Pictavo/update.log");
    EXPECT_NE(log.find("[" + install + "] is not the updater's own temporary copy"), std::string::npos)
        << log;
}
