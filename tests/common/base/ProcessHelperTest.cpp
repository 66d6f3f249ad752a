/*
 * Starts copies of a sleeper helper with StartProcess and looks them up again with
 * FindProcessByName. Each test that finds a child kills it by pid with SIGKILL at the end. The
 * missing-program case points the debug output at a capturing sink to check that a failed start
 * writes exactly one line with a nonzero error code.
 */
#include "common/base/ProcessHelper.h"

#include "tests/support/TestSupport.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <vector>

using testsupport::TempDir;
using testsupport::Wide;

namespace fs = std::filesystem;

namespace
{
// The sleeper helper copied under a name no other test process uses, so a lookup by that
// image name can only find our own child.
std::string CopySleeper(const TempDir& dir, const std::string& name)
{
    const std::string copy = dir / name;
    // The copy lives in the temporary folder, so it goes away with the TempDir after the child is
    // killed.
    fs::copy_file(testsupport::TestBinaryDir() + "/common_sleeper", copy);
    return copy;
}

// Polls for up to 5 seconds and returns true once the name is found, with *pid filled in by
// FindProcessByName.
bool WaitFound(const std::wstring& name, DWORD* pid)
{
    // A look reads every process of the system, so one every 20 ms.
    return static_cast<bool>(testsupport::WaitUntil([&] { return FindProcessByName(name.c_str(), pid); },
                                                    std::chrono::seconds(5), std::chrono::milliseconds(20)));
}

// The sink captures the local list by reference, so it is reset to an empty function before
// returning and is never called once the list is gone.
std::vector<std::wstring> CaptureDebugOutput(const std::function<void()>& action)
{
    std::mutex lock;
    std::vector<std::wstring> lines;
    platform::SetDebugSink([&](const std::wstring& line) {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(line);
    });
    action();
    platform::SetDebugSink({});
    return lines;
}
} // namespace

TEST(ProcessHelper, FindsAStartedChildByExactImageName)
{
    TempDir dir;
    const std::string name = "PictavoSleep" + std::to_string(::getpid());
    const std::string program = CopySleeper(dir, name);
    std::wstring cmdLine = L"\"" + Wide(program) + L"\" 20000";
    // The path is quoted so a folder with spaces stays one argument, and 20000 is the sleeper's
    // argument; false starts it visible.
    ASSERT_TRUE(StartProcess(nullptr, cmdLine.data(), false));

    DWORD pid = 0;
    ASSERT_TRUE(WaitFound(Wide(name), &pid));
    EXPECT_NE(pid, 0u);
    // Reading /proc/<pid>/exe confirms that the found pid runs this copy and not another process.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").string(), program);

    // Letter case counts, and a prefix is not the name.
    std::wstring lower = Wide(name);
    // Only the case of the first letter changes, from 'P' to 'p'.
    lower[0] = L'p';
    DWORD other = 0;
    EXPECT_FALSE(FindProcessByName(lower.c_str(), &other));
    // The name minus its last character is a prefix of the real name and must not match.
    EXPECT_FALSE(FindProcessByName(Wide(name.substr(0, name.size() - 1)).c_str(), &other));
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

TEST(ProcessHelper, StartsHiddenProgramsToo)
{
    TempDir dir;
    const std::string name = "PictavoHidden" + std::to_string(::getpid());
    std::wstring cmdLine = L"\"" + Wide(CopySleeper(dir, name)) + L"\" 20000";
    ASSERT_TRUE(StartProcess(nullptr, cmdLine.data(), true));
    DWORD pid = 0;
    ASSERT_TRUE(WaitFound(Wide(name), &pid));
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

TEST(ProcessHelper, MissingProgramFailsWithOneDebugLine)
{
    TempDir dir;
    std::wstring cmdLine = L"\"" + Wide(dir / "no-such-program") + L"\" -run update";
    bool started = true;
    const auto lines = CaptureDebugOutput([&] { started = StartProcess(nullptr, cmdLine.data(), false); });
    EXPECT_FALSE(started);
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 is a starts-with test on the captured line.
    EXPECT_EQ(lines[0].rfind(L"CreateProcess failed. Error: ", 0), 0u) << testsupport::Narrow(lines[0]);
    // The error number in the line must not be 0.
    EXPECT_NE(lines[0], L"CreateProcess failed. Error: 0");
}

TEST(ProcessHelper, UnknownNameIsNotFound)
{
    // The preset value shows that a failed lookup leaves the output untouched.
    DWORD pid = 12345;
    EXPECT_FALSE(FindProcessByName(L"NoSuchPictavoProgram", &pid));
    EXPECT_EQ(pid, 12345u);
}
