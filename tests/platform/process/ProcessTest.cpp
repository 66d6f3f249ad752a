/*
 * Tests the process layer through its Win32-style calls: CreateProcessW with quoted arguments, a
 * working folder, an environment block, PATH lookup and launch errors, reaping of children whose
 * handles are closed, the toolhelp process snapshot, OpenProcess and GetModuleFileNameW. Children
 * are usually the process_child helper built beside the test binary; the argument after its path
 * selects what it does, such as write or sleep. Child wraps one CreateProcessW call, keeps the
 * error from that call and, while started is set, terminates and closes the child when it goes out
 * of scope.
 */
#include "platform/Process.h"
#include "platform/WinError.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using testsupport::Narrow;
using testsupport::Wide;

namespace
{
std::string Helper()
{
    return testsupport::TestBinaryDir() + "/process_child";
}

struct Child
{
    PROCESS_INFORMATION info{};
    BOOL started = FALSE;
    DWORD error = 0;

    // commandLine is taken by value because CreateProcessW receives a writable buffer through
    // data().
    explicit Child(std::wstring commandLine, const wchar_t* directory = nullptr,
                   LPCWSTR application = nullptr, DWORD flags = NORMAL_PRIORITY_CLASS,
                   LPVOID environment = nullptr)
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        started = CreateProcessW(application, commandLine.data(), nullptr, nullptr, FALSE, flags, environment,
                                 directory, &startup, &info);
        // Read straight after the call so later calls cannot overwrite the launch error.
        error = GetLastError();
    }
    // Ends the child if it still runs, waits up to five seconds, then closes both handles; tests
    // that close the handles themselves clear started first.
    ~Child()
    {
        if (started)
        {
            TerminateProcess(info.hProcess, 1);
            WaitForSingleObject(info.hProcess, 5000);
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
    }
    DWORD ExitCode() const
    {
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
        // 12345 is what comes back if GetExitCodeProcess fails, with the failure already recorded
        // by the EXPECT.
        DWORD code = 12345;
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        return code;
    }
};

// Splits on NUL bytes; text after the last NUL is dropped, so "a\0b\0c" gives {"a", "b"}.
std::vector<std::string> Records(const std::string& bytes)
{
    std::vector<std::string> records;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        records.push_back(bytes.substr(start, end - start));
    return records;
}

void WriteScript(const std::string& path, const std::string& body)
{
    testsupport::WriteFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
}

// The pointer points into entries and is valid only while that vector is unchanged.
PROCESSENTRY32W* FindInSnapshot(std::vector<PROCESSENTRY32W>& entries, DWORD pid)
{
    for (PROCESSENTRY32W& entry : entries)
    {
        if (entry.th32ProcessID == pid)
            return &entry;
    }
    return nullptr;
}

std::vector<PROCESSENTRY32W> Snapshot()
{
    std::vector<PROCESSENTRY32W> entries;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // The loop stops at the first failing call; the check below shows it failed because the list
    // ended, not for another reason.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        entries.push_back(entry);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    CloseHandle(snapshot);
    return entries;
}
} // namespace

TEST(Spawn, ChildGetsArgumentsFolderAndACleanStart)
{
    testsupport::TempDir dir("spawn");
    // Spaces, embedded quotes, a trailing backslash, an empty argument, backslashes before a
    // quote, and non-ASCII text, all of which the command line must carry through unchanged.
    const std::vector<std::wstring> awkward = {L"with space", L"say \"hi\"", L"trailing\\",
                                               L"",           L"a\\\\\"b",   L"\u4e2d\u6587"};
    std::vector<std::wstring> arguments = {Wide(Helper()), L"write", L"out.bin", L"7"};
    arguments.insert(arguments.end(), awkward.begin(), awkward.end());

    // A blocked signal and an inheritable descriptor of ours must not reach the child.
    sigset_t usr1;
    sigset_t previous;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &previous);
    // Opened without O_CLOEXEC, so it would be inherited unless the launch closes it.
    const int stray = ::open("/dev/null", O_RDONLY);
    Child child(platform::BuildCommandLine(arguments), dir.wpath().c_str());
    ::close(stray);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    ASSERT_TRUE(child.started) << child.error;
    EXPECT_NE(child.info.dwProcessId, 0u);
    EXPECT_EQ(child.ExitCode(), 7u);
    // The main thread's handle is signalled too once the process has exited.
    EXPECT_EQ(WaitForSingleObject(child.info.hThread, 0), WAIT_OBJECT_0);
    // The first four records are fixed values checked below; the rest are the awkward arguments in
    // order.
    const std::vector<std::string> records = Records(testsupport::ReadFile(dir / "out.bin"));
    ASSERT_EQ(records.size(), 4 + awkward.size());
    // Compared with the canonical path, so a temporary folder reached through a symbolic link
    // still matches.
    EXPECT_EQ(records[0], std::filesystem::canonical(dir.path()).string());
    EXPECT_EQ(records[1], "/dev/null");
    EXPECT_EQ(records[2], "0");
    EXPECT_EQ(records[3], "0000000000000000");
    for (std::size_t i = 0; i < awkward.size(); ++i)
        EXPECT_EQ(Wide(records[4 + i]), awkward[i]);
}

TEST(Spawn, ProgramIsLookedUpOnPathAndTakesAnEnvironment)
{
    testsupport::TempDir bin("bin");
    // The script writes its first argument and PICTAVO_X to the file named by its second argument,
    // then exits with 3.
    WriteScript(bin / "pictavo-echo", "printf '%s|%s' \"$1\" \"$PICTAVO_X\" > \"$2\"\nexit 3\n");
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);
    const std::wstring environment =
        std::wstring(L"PICTAVO_X=\u4e2d") + L'\0' + L"PATH=/usr/bin:/bin" + L'\0';
    Child child(L"pictavo-echo \"a b\" " + Wide(bin / "out.txt"), nullptr, nullptr,
                CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS | CREATE_UNICODE_ENVIRONMENT,
                const_cast<wchar_t*>(environment.c_str()));
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(child.started) << child.error;
    EXPECT_EQ(child.ExitCode(), 3u);
    // "a b" arrives as one argument, and the wide PICTAVO_X value arrives as its UTF-8 bytes.
    EXPECT_EQ(testsupport::ReadFile(bin / "out.txt"), "a b|\xe4\xb8\xad");
}

TEST(Spawn, ProgramThatCannotRunFailsWithAnError)
{
    testsupport::TempDir dir("bad");
    // Each Child here is a separate temporary, so every check is a fresh launch.
    EXPECT_FALSE(Child(L"/nonexistent/program arg").started);
    EXPECT_EQ(Child(L"/nonexistent/program arg").error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Child(L"no-such-program-of-pictavo").error, ERROR_FILE_NOT_FOUND);
    // Executable bit set but the content is not a program, so the launch fails.
    testsupport::WriteFile(dir / "garbage", "\x01\x02 not a program");
    ::chmod((dir / "garbage").c_str(), 0755);
    EXPECT_FALSE(Child(Wide(dir / "garbage")).started);
    // Left without the executable bit, so the launch is refused with ERROR_ACCESS_DENIED.
    testsupport::WriteFile(dir / "noexec", "#!/bin/sh\n");
    EXPECT_EQ(Child(Wide(dir / "noexec")).error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(Child(Wide(Helper()), L"/nonexistent/folder").error, ERROR_DIRECTORY);
    // the application name wins over the command line's first word, which stays argv[0]
    Child named(L"whatever write " + Wide(dir / "o") + L" 4", nullptr, Wide(Helper()).c_str());
    ASSERT_TRUE(named.started);
    EXPECT_EQ(named.ExitCode(), 4u);
}

TEST(Spawn, ChildIsReapedWhenHandlesAreClosedWithoutWaiting)
{
    DWORD pid = 0;
    {
        Child child(Wide(Helper()) + L" sleep 0");
        ASSERT_TRUE(child.started);
        pid = child.info.dwProcessId;
        CloseHandle(child.info.hProcess);
        CloseHandle(child.info.hThread);
        // Cleared so the destructor does not use the handles closed above.
        child.started = FALSE;
    }
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    // A zombie keeps its /proc entry, so the entry disappearing shows the child was reaped; on
    // failure its stat text is printed.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !testsupport::Exists(stat); }, std::chrono::seconds(10)))
        << testsupport::ReadFile(stat);
}

TEST(ProcessSnapshot, FindsAChildByItsExactNameEvenAfterItsFileIsReplaced)
{
    testsupport::TempDir dir("snap");
    const std::string program = dir / "PictavoProbe";
    std::filesystem::copy_file(Helper(), program);
    Child child(Wide(program) + L" sleep 30");
    ASSERT_TRUE(child.started);
    // The image file is removed while the copy runs.
    std::filesystem::remove(program); // as an update replaces a running program

    std::vector<PROCESSENTRY32W> entries = Snapshot();
    const PROCESSENTRY32W* entry = FindInSnapshot(entries, child.info.dwProcessId);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->szExeFile, L"PictavoProbe");
    EXPECT_EQ(entry->th32ParentProcessID, static_cast<DWORD>(::getpid()));
    EXPECT_GE(entry->cntThreads, 1u);
    for (const PROCESSENTRY32W& other : entries)
        EXPECT_NE(std::wcscmp(other.szExeFile, L"pictavoprobe"), 0);
    // The image path is still the path the process was started from, though that file is gone.
    EXPECT_EQ(platform::GetProcessImagePath(child.info.dwProcessId), Wide(program));

    ASSERT_TRUE(TerminateProcess(child.info.hProcess, 9));
    EXPECT_EQ(WaitForSingleObject(child.info.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(child.ExitCode(), 9u);
    // Ending a process that has already exited fails.
    EXPECT_FALSE(TerminateProcess(child.info.hProcess, 1));
}

TEST(ProcessSnapshot, RefusesAnEntryWithoutItsSize)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    // dwSize was left zero, so the call fails with ERROR_BAD_LENGTH; after CloseHandle the same
    // call fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    CloseHandle(snapshot);
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(OpenProcess, GivesAWaitableHandleThatCanEndTheProcess)
{
    Child child(Wide(Helper()) + L" sleep 30");
    ASSERT_TRUE(child.started);
    HANDLE opened = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, child.info.dwProcessId);
    ASSERT_NE(opened, nullptr);
    // A 50 ms wait times out while the child sleeps.
    EXPECT_EQ(WaitForSingleObject(opened, 50), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(opened, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_TRUE(TerminateProcess(opened, 5));
    EXPECT_EQ(WaitForSingleObject(opened, 10000), WAIT_OBJECT_0);
    // Both the opened handle and the original one see the exit.
    EXPECT_EQ(WaitForSingleObject(child.info.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(opened, &code));
    EXPECT_EQ(code, 5u);
    CloseHandle(opened);
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, 0x3FFFFFF0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
}

TEST(ModuleFileName, TruncatesAsWindowsDoes)
{
    const std::wstring path = platform::GetProcessImagePath(static_cast<DWORD>(::getpid()));
    ASSERT_FALSE(path.empty());
    // Filled with '#' so any character written past the expected end shows up.
    std::vector<wchar_t> buffer(path.size() + 8, L'#');
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())), path.size());
    EXPECT_EQ(std::wstring(buffer.data()), path);
    std::fill(buffer.begin(), buffer.end(), L'#');
    // With room for exactly path.size() characters, the name is cut to size - 1 characters plus a
    // zero, the full length is still returned, and the error is set; index path.size() stays '#'.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(path.size())), path.size());
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::wstring(buffer.data()), path.substr(0, path.size() - 1));
    EXPECT_EQ(buffer[path.size()], L'#');
    // A zero-length buffer gets nothing and returns 0.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), 0), 0u);
    EXPECT_EQ(platform::GetParentProcessId(), static_cast<DWORD>(::getppid()));
    EXPECT_EQ(platform::GetProcessImagePath(0x3FFFFFF0), L"");
    EXPECT_NE(Narrow(path).find("test_platform_process"), std::string::npos);
}
