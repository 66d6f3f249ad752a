/*
 * Builds a package and a temporary copy of the updater around an install, then starts the updater
 * as a child process, watches it and reaps it. The constructor has to run first, because Start
 * launches the copy that it places in work/PictavoUpdate. Stopped reads the child's state from
 * /proc while the child is alive, and End waits for it to exit.
 */
#include "tests/support/ApplyRun.h"

#include "tests/support/InstallKit.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace updatekit
{
namespace
{
constexpr int kEndTimeoutMs = 30000;
}

ApplyRun::ApplyRun(const std::string& install, const std::string& work,
                   const std::vector<std::string>& extraFiles)
    : m_install(install), m_work(work)
{
    const std::string tree = work + "/package";
    MakePackageTree(tree, "2.0.0.0");
    // This runs after MakePackageTree, so the text replaces the built program that MakePackageTree
    // copied here.
    testsupport::WriteFile(tree + "/Pictavo", "new main program");
    for (const std::string& file : extraFiles)
    {
        // Each extra file is a path relative to the package tree, and its parent folders are made
        // first; its content is its own relative path, so "docs/a.txt" holds "docs/a.txt".
        fs::create_directories(fs::path(testsupport::Join(tree, file)).parent_path());
        testsupport::WriteFile(testsupport::Join(tree, file), file);
    }
    fs::create_directories(install + "/UpdatePackage");
    EXPECT_TRUE(ZipFolder(tree, install + "/UpdatePackage/Update.zip"));
    testsupport::WriteFile(install + "/UpdatePackage/update.ini",
                           "[CONFIG]\nversion=2.0.0.0\nversion_str=2.0.0.0\n");
    fs::create_directories(work + "/PictavoUpdate");
    // overwrite_existing lets a second ApplyRun on the same work folder replace the earlier copy
    // instead of throwing.
    fs::copy_file(BuiltUpdate(), work + "/PictavoUpdate/Update", fs::copy_options::overwrite_existing);
    fs::copy_file(BuiltUiLibrary(), work + "/PictavoUpdate/libDuiLib.so",
                  fs::copy_options::overwrite_existing);
}

bool ApplyRun::Start(const std::string& at)
{
    // The bare names "DISPLAY" and "WAYLAND_DISPLAY" remove those variables from the inherited
    // environment, because ChildEnvironment drops matching names and adds only entries that
    // contain '='.
    return m_updater.StartProgram(m_work + "/PictavoUpdate/Update", {m_install},
                                  {.environment = {at, "PICTAVO_TEST_PAUSE_MS=0", "TMPDIR=" + m_work + "/",
                                                   "DISPLAY", "WAYLAND_DISPLAY"},
                                   .shareOutput = true});
}

bool ApplyRun::Stopped() const
{
    // The state follows the command's closing parenthesis in /proc/<pid>/stat.
    const std::string stat = testsupport::ReadFile("/proc/" + std::to_string(m_updater.Pid()) + "/stat");
    // rfind takes the last ')' because the command name may itself contain one. The state letter
    // sits one space after it, so "42 (Update) T ..." gives 'T'; a short or empty file gives
    // false.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

int ApplyRun::End()
{
    return testsupport::ExitCode(m_updater.WaitFor(kEndTimeoutMs));
}
} // namespace updatekit
