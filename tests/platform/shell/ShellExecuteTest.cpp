// ShellExecuteW and the default-program opener against real child processes: a recording opener
// script stands in for xdg-open, so every argument can be compared byte for byte.
#include "platform/Shell.h"
#include "platform/WinError.h"
#include "tests/platform/shell/ShellTestEnv.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

using shelltest::WaitForFile;
using shelltest::WriteScript;
using testsupport::TempDir;
using testsupport::Wide;

namespace
{
// Each argument followed by a zero, the folder it ran in, and its process id, written in one go.
constexpr const char* kRecorder =
    "out=\"$0.out\"\n"
    "{ for a in \"$@\"; do printf '%s\\0' \"$a\"; done; printf 'pwd=%s\\0pid=%s\\0' "
    "\"$PWD\" \"$$\"; } > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";

// Splits recorder output into fields, each ending at a zero byte. For example "a\0b\0" gives {"a",
// "b"}, while "a\0b" gives only {"a"}, because bytes after the last zero are dropped. Empty input
// gives an empty vector.
std::vector<std::string> Fields(const std::string& bytes)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t zero; (zero = bytes.find('\0', start)) != std::string::npos; start = zero + 1)
        fields.push_back(bytes.substr(start, zero - start));
    return fields;
}

// ShellExecuteW reports its status as an integer cast to HINSTANCE; the tests treat values above
// 32 as success and compare smaller ones with the SE_ERR codes.
INT_PTR Code(HINSTANCE result)
{
    return reinterpret_cast<INT_PTR>(result);
}

class ShellExecuteTest : public ::testing::Test
{
protected:
    // The recorder script has to exist and be registered before any test calls ShellExecuteW, or
    // the calls would use another opener.
    void SetUp() override
    {
        WriteScript(m_opener, kRecorder);
        platform::SetShellOpener(Wide(m_opener));
    }

    // An empty opener clears the setting, so a later test does not run this fixture's script.
    void TearDown() override { platform::SetShellOpener(L""); }

    // The arguments the opener got (without the pwd and pid fields).
    std::vector<std::string> OpenerArguments(const std::string& script)
    {
        // The recorder writes to a .tmp file and renames it, so a file that WaitForFile finds is
        // already complete.
        std::vector<std::string> fields = Fields(WaitForFile(script + ".out"));
        EXPECT_GE(fields.size(), 2u);
        // The last two fields are "pid=<id>" and "pwd=<folder>"; substr(4) strips the
        // four-character prefix of each.
        m_lastPid = fields.empty() ? "" : fields.back().substr(4);
        m_lastPwd = fields.size() < 2 ? "" : fields[fields.size() - 2].substr(4);
        // Drops the pid and pwd fields so that only the arguments remain; fewer than two fields
        // leaves an empty vector.
        fields.resize(fields.size() >= 2 ? fields.size() - 2 : 0);
        return fields;
    }

    // The folder name holds a blank. m_dir must be declared before m_opener, which is built from
    // it.
    TempDir m_dir{"shell exec"};
    std::string m_opener = m_dir / "opener";
    std::string m_lastPid;
    std::string m_lastPwd;
};

// The name holds quotes, $( ), backticks and a leading "-". It must reach the opener as a single
// argument, and no shell may run the embedded touch command.
TEST_F(ShellExecuteTest, HostilePathReachesTheOpenerAsOneArgument)
{
    const std::string name = m_dir / "-rf \"q\" $(touch pwned); x `id` 'a'.png";
    testsupport::WriteFile(name, "x");
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", Wide(name).c_str(), nullptr, nullptr, SW_SHOW);
    EXPECT_GT(Code(result), 32);
    EXPECT_EQ(OpenerArguments(m_opener), std::vector<std::string>{name});
    // "pwned" is looked for both in the temp folder and in the test's current folder, where a
    // relative touch would create it.
    EXPECT_FALSE(testsupport::Exists(m_dir / "pwned"));
    EXPECT_FALSE(testsupport::Exists("pwned"));
}

TEST_F(ShellExecuteTest, FoldersRelativePathsAndWebAddressesAreOpened)
{
    // A null verb opens the target just as "open" does.
    EXPECT_GT(Code(ShellExecuteW(nullptr, nullptr, m_dir.wpath().c_str(), nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_EQ(OpenerArguments(m_opener), std::vector<std::string>{m_dir.path()});
    // The old output is removed so that the next OpenerArguments call waits for fresh output.
    std::remove((m_opener + ".out").c_str());

    // Relative to the folder given; an option-like name becomes an absolute path.
    testsupport::WriteFile(m_dir / "-x.png", "x");
    // "-x.png" is resolved against the given folder, and the opener gets the absolute path, so the
    // leading "-" cannot be read as an option.
    EXPECT_GT(Code(ShellExecuteW(nullptr, L"open", L"-x.png", nullptr, m_dir.wpath().c_str(), SW_SHOW)), 32);
    EXPECT_EQ(OpenerArguments(m_opener), std::vector<std::string>{m_dir / "-x.png"});
    std::remove((m_opener + ".out").c_str());

    // The address holds &, quotes, a blank and $( ); the opener must receive it byte for byte.
    const std::wstring address = L"https://example.org/help?a=1&b=\"2\" 3;$(x)";
    EXPECT_TRUE(platform::OpenWithDefaultApplication(address));
    EXPECT_EQ(OpenerArguments(m_opener), std::vector<std::string>{testsupport::Narrow(address)});
}

TEST_F(ShellExecuteTest, OtherSchemesAndMissingTargetsAreRefused)
{
    struct Case
    {
        const wchar_t* target;
        INT_PTR result;
        DWORD error;
    };
    // The rejected cases include a scheme in mixed case, an http address with no host, an address
    // with an embedded newline, and an empty string. Only a missing file gives SE_ERR_FNF with
    // ERROR_FILE_NOT_FOUND.
    const Case cases[] = {
        {L"javascript:alert(1)", SE_ERR_NOASSOC, ERROR_INVALID_PARAMETER},
        {L"file:///etc/passwd", SE_ERR_NOASSOC, ERROR_INVALID_PARAMETER},
        {L"JavaScript:alert(1)", SE_ERR_NOASSOC, ERROR_INVALID_PARAMETER},
        {L"ftp://example.org/", SE_ERR_NOASSOC, ERROR_INVALID_PARAMETER},
        {L"http:///nohost", SE_ERR_NOASSOC, ERROR_INVALID_PARAMETER},
        {L"https://example.org/\nsecond", SE_ERR_NOASSOC, ERROR_INVALID_PARAMETER},
        {L"", SE_ERR_NOASSOC, ERROR_INVALID_PARAMETER},
        {L"/no/such/file.png", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {L"no-such-relative.png", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        // Clearing the error first means a value left over from the previous case cannot satisfy
        // the check.
        SetLastError(0);
        EXPECT_EQ(Code(ShellExecuteW(nullptr, L"open", c.target, nullptr, nullptr, SW_SHOW)), c.result)
            << testsupport::Narrow(c.target);
        EXPECT_EQ(GetLastError(), c.error) << testsupport::Narrow(c.target);
        EXPECT_FALSE(platform::OpenWithDefaultApplication(c.target));
    }
    // "print" on a folder that exists is refused with no association.
    EXPECT_EQ(Code(ShellExecuteW(nullptr, L"print", m_dir.wpath().c_str(), nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);
    EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
    // The pause gives any opener that was wrongly started time to write its output before the test
    // checks that none exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(testsupport::Exists(m_opener + ".out"));
}

TEST_F(ShellExecuteTest, MissingOpenerFailsCleanly)
{
    shelltest::ScopedEnv env;
    // With PATH pointing at an empty folder, the variable empty and no program set, no opener can
    // be found.
    TempDir emptyBin("bin");
    env.Set("PATH", emptyBin.path());
    env.Set("PICTAVO_SHELL_OPENER", "");
    platform::SetShellOpener(L"");
    EXPECT_EQ(Code(ShellExecuteW(nullptr, L"open", m_dir.wpath().c_str(), nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);
    EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
    EXPECT_FALSE(platform::OpenWithDefaultApplication(L"https://example.org/"));

    // The variable names an opener when no program was set.
    env.Set("PATH", "/usr/bin:/bin");
    // PATH is restored first because the recorder itself needs mv from it.
    env.Set("PICTAVO_SHELL_OPENER", m_opener);
    EXPECT_TRUE(platform::OpenWithDefaultApplication(L"https://example.org/"));
    EXPECT_EQ(OpenerArguments(m_opener), std::vector<std::string>{"https://example.org/"});
}

// The program is run itself, not handed to the opener, and its parameter string is split by the
// Windows command-line rules.
TEST_F(ShellExecuteTest, ProgramGetsItsParametersSplitByWindowsRulesAndIsReaped)
{
    const std::string program = m_dir / "tool with space";
    WriteScript(program, kRecorder);
    TempDir work("work dir");
    // Traced: "a b" in quotes stays one argument; c\"d becomes c"d because the backslash escapes
    // the quote; "" gives an empty argument; "$(id);e" stays literal; the two backslashes before
    // server are kept because no quote follows them.
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", Wide(program).c_str(), L"\"a b\" c\\\"d \"\" \"$(id);e\" \\\\server",
                      work.wpath().c_str(), SW_HIDE);
    ASSERT_GT(Code(result), 32);
    EXPECT_EQ(OpenerArguments(program),
              (std::vector<std::string>{"a b", "c\"d", "", "$(id);e", "\\\\server"}));
    // m_lastPwd comes from the pwd field, so this checks that the program started in the working
    // folder it was given.
    EXPECT_EQ(m_lastPwd, work.path());
    EXPECT_FALSE(testsupport::Exists(m_opener + ".out")); // run itself, not opened

    // Nobody waits for it, yet it leaves no zombie behind.
    const std::string stat = "/proc/" + m_lastPid + "/stat";
    // A zombie keeps its /proc entry.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadFile(stat).empty(); }))
        << testsupport::ReadFile(stat);
}

// LoadLibraryW and related calls load shared objects. Windows library names fail with
// ERROR_MOD_NOT_FOUND, while libc.so.6 resolves.
TEST(LibraryTest, WindowsNamesAreNotFoundAndRealLibrariesResolve)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(L"user32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetModuleHandleA("kernel32"), nullptr);

    HMODULE libc = LoadLibraryW(L"libc.so.6");
    ASSERT_NE(libc, nullptr);
    using GetPid = int (*)();
    // The getpid found by name must return the same id as the direct call.
    auto getpidByName = reinterpret_cast<GetPid>(GetProcAddress(libc, "getpid"));
    ASSERT_NE(getpidByName, nullptr);
    EXPECT_EQ(getpidByName(), static_cast<int>(::getpid()));
    // A symbol that libc lacks gives null and ERROR_PROC_NOT_FOUND.
    EXPECT_EQ(GetProcAddress(libc, "ChangeWindowMessageFilter"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Asking for an already loaded name returns the same handle. Null asks for the main program,
    // which always has one.
    EXPECT_EQ(GetModuleHandleW(L"libc.so.6"), libc);
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
    EXPECT_TRUE(FreeLibrary(libc));
    // FreeLibrary on a null handle fails.
    EXPECT_FALSE(FreeLibrary(nullptr));
}
} // namespace
