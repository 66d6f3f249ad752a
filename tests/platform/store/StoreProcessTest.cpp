// Real processes racing on the same profile file and registry key, and a writer killed in the
// middle of rewriting a large file.
#include "platform/Profile.h"
#include "platform/Registry.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

using testsupport::Wide;

namespace
{
// Reads a key from the [Race] section. A missing key yields "<missing>", and the value is cut to
// fit 512 wide characters.
std::wstring ProfileValue(const std::wstring& file, const std::wstring& key)
{
    wchar_t buffer[512] = {};
    GetPrivateProfileStringW(L"Race", key.c_str(), L"<missing>", buffer, 512, file.c_str());
    return buffer;
}

constexpr int kWrites = 120;
} // namespace

// Two writer processes each add kWrites keys to the same file. Afterwards every key from both must
// be present, along with the "keep=me" line that was already there.
TEST(StoreProcesses, ConcurrentProfileWritersLoseNothing)
{
    testsupport::TempDir dir("race");
    const std::string path = dir / "config.ini";
    testsupport::WriteFile(path, "; shared\n[Race]\nkeep=me\n");
    testsupport::ChildProcess first;
    testsupport::ChildProcess second;
    ASSERT_TRUE(first.Start("store_writer", {"profile", path, "a", std::to_string(kWrites)}));
    ASSERT_TRUE(second.Start("store_writer", {"profile", path, "b", std::to_string(kWrites)}));
    EXPECT_EQ(testsupport::ExitCode(first.Wait()), 0);
    EXPECT_EQ(testsupport::ExitCode(second.Wait()), 0);

    const std::wstring file = Wide(path);
    EXPECT_EQ(ProfileValue(file, L"keep"), L"me");
    for (int i = 0; i < kWrites; ++i)
    {
        EXPECT_EQ(ProfileValue(file, L"a" + std::to_wstring(i)), L"v" + std::to_wstring(i));
        // The second writer was given the prefix "b"; looking it up as "B" relies on key names
        // matching regardless of case.
        EXPECT_EQ(ProfileValue(file, L"B" + std::to_wstring(i)), L"v" + std::to_wstring(i));
    }
}

TEST(StoreProcesses, ConcurrentRegistryWritersLoseNothingAndAreSeenHere)
{
    testsupport::ChildProcess first;
    testsupport::ChildProcess second;
    ASSERT_TRUE(first.Start("store_writer", {"registry", "SOFTWARE\\Race", "a", std::to_string(kWrites)}));
    // The two key paths differ only in letter case and must land in one key, which the count of 2
    // × 120 = 240 values confirms.
    ASSERT_TRUE(second.Start("store_writer", {"registry", "software\\RACE", "b", std::to_string(kWrites)}));
    EXPECT_EQ(testsupport::ExitCode(first.Wait()), 0);
    EXPECT_EQ(testsupport::ExitCode(second.Wait()), 0);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Race", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 2u * kWrites);
    for (const wchar_t* prefix : {L"a", L"b"})
    {
        for (int i = 0; i < kWrites; ++i)
        {
            wchar_t text[16] = {};
            // The size passed is 32: sixteen characters counted at two bytes each.
            DWORD size = sizeof(text) / sizeof(text[0]) * 2;
            const std::wstring name = prefix + std::to_wstring(i);
            ASSERT_EQ(
                RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
                ERROR_SUCCESS);
            EXPECT_EQ(std::wstring(text), L"v" + std::to_wstring(i));
        }
    }
    RegCloseKey(key);
}

// The file has 4000 lines of about 160 bytes each. A writer is killed at a random moment, and the
// original content must still be there afterwards, in full.
TEST(StoreProcesses, AKilledWriterNeverLeavesAPartialFile)
{
    testsupport::TempDir dir("killed");
    const std::string path = dir / "big.ini";
    constexpr int kKeys = 4000;
    const std::string filler(150, 'x');
    std::string content = "[Race]\n";
    for (int i = 0; i < kKeys; ++i)
        content += "key" + std::to_string(i) + "=" + filler + std::to_string(i) + "\n";
    testsupport::WriteFile(path, content);
    const std::wstring file = Wide(path);

    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 6; ++round)
    {
        testsupport::ChildProcess writer;
        ASSERT_TRUE(writer.Start("store_writer", {"rewrite", path}));
        // The wait is 20 plus a value from 0 to 199, so 20 to 219 milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 200));
        // The last round first waits for a rewrite to land, to show that the writer works.
        if (round == 5)
        {
            EXPECT_TRUE(testsupport::WaitUntil([&] { return ProfileValue(file, L"counter") != L"<missing>"; },
                                               std::chrono::seconds(10), std::chrono::milliseconds(20)));
        }
        writer.Kill(SIGKILL);
        // A process killed by SIGKILL reports 128 + 9 = 137.
        EXPECT_EQ(testsupport::ExitCode(writer.Wait()), 128 + SIGKILL);

        const std::string after = testsupport::ReadFile(path);
        // Whatever the rewrite adds, the original bytes must remain an unchanged prefix of the
        // file, and the last key must still read back whole.
        ASSERT_GE(after.size(), content.size()) << "round " << round;
        EXPECT_EQ(after.compare(0, content.size(), content), 0);
        EXPECT_EQ(ProfileValue(file, L"key" + std::to_wstring(kKeys - 1)),
                  Wide(filler) + std::to_wstring(kKeys - 1));
    }
    // After the final round, at least one rewrite must have stored the counter.
    EXPECT_NE(ProfileValue(file, L"counter"), L"<missing>");
}
