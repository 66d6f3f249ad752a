// Directory searches over real folders: masks, the "." and ".." entries, links and long names.
#include "tests/support/TestSupport.h"

#include "platform/files/FileSearch.h"
#include "platform/files/PathText.h"

#include "platform/Files.h"
#include "platform/WinError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <unistd.h>
#include <vector>

namespace
{
using testsupport::TempDir;
using testsupport::Wide;

// name -> attrib of every entry _wfindfirst/_wfindnext return, in order.
std::vector<std::pair<std::wstring, unsigned>> FindAll(const std::wstring& pattern)
{
    std::vector<std::pair<std::wstring, unsigned>> found;
    _wfinddata_t data{};
    // A handle of -1 covers both no match and an unsearchable folder; either way an empty vector
    // comes back, so callers that must tell these apart check errno themselves.
    const std::intptr_t handle = _wfindfirst(pattern.c_str(), &data);
    if (handle == -1)
        return found;
    // A do-while is needed because _wfindfirst has already filled data with the first entry, and a
    // plain while loop would drop it.
    do
        found.emplace_back(data.name, data.attrib);
    while (_wfindnext(handle, &data) == 0);
    // The loop stops at the first failing _wfindnext, and that failure is expected to be ENOENT,
    // the end of the listing, not some other error.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(_findclose(handle), 0);
    return found;
}

// Keeps the names in the order the search returned them, so comparing against an expected vector
// also checks that order.
std::vector<std::wstring> Names(const std::wstring& pattern)
{
    std::vector<std::wstring> names;
    for (const auto& [name, attrib] : FindAll(pattern))
        names.push_back(name);
    return names;
}

// Each test gets a fresh TempDir holding six files of four bytes ("data") and one subfolder "sub".
class Search : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The names cover an upper-case extension, a name with no dot, and names of one and two
        // characters after the same prefix, all used by the mask tests.
        for (const char* name : {"a.log", "b.LOG", "c.txt", "noext", "x1", "x22"})
            testsupport::WriteFile(m_dir / name, "data");
        ASSERT_EQ(::mkdir((m_dir / "sub").c_str(), 0755), 0);
    }

    TempDir m_dir;
};
} // namespace

TEST_F(Search, MasksFollowWindows)
{
    const std::wstring base = m_dir.wpath() + L"/";
    // Expected order: "." and ".." first, then names in byte order.
    const std::vector<std::wstring> all = {L".",     L"..",  L"a.log", L"b.LOG", L"c.txt",
                                           L"noext", L"sub", L"x1",    L"x22"};
    // "*.*" also matches names without a dot, such as noext, x1 and sub.
    EXPECT_EQ(Names(base + L"*.*"), all); // also the names without a dot
    EXPECT_EQ(Names(base + L"*"), all);
    // b.LOG matching shows that extensions compare without regard to case.
    EXPECT_EQ(Names(base + L"*.log"), (std::vector<std::wstring>{L"a.log", L"b.LOG"}));
    // "?" stands for exactly one character, so x22 is left out.
    EXPECT_EQ(Names(base + L"x?"), std::vector<std::wstring>{L"x1"});
    EXPECT_EQ(Names(base + L"*o*t"), std::vector<std::wstring>{L"noext"});
    // An exact mask matches regardless of case, and the name comes back with its stored case.
    EXPECT_EQ(Names(base + L"C.TXT"), std::vector<std::wstring>{L"c.txt"});
}

TEST_F(Search, ReportsKindsSizesAndDotEntries)
{
    const auto found = FindAll(m_dir.wpath() + L"/*.*");
    // If a name was never returned, operator[] inserts 0, so the EXPECT fails cleanly instead of
    // crashing.
    std::map<std::wstring, unsigned> attributes(found.begin(), found.end());
    EXPECT_EQ(attributes[L"."], _A_SUBDIR);
    EXPECT_EQ(attributes[L".."], _A_SUBDIR);
    EXPECT_EQ(attributes[L"sub"], _A_SUBDIR);
    // A regular file reports only the archive bit.
    EXPECT_EQ(attributes[L"a.log"], _A_ARCH);

    _wfinddata_t data{};
    const std::intptr_t handle = _wfindfirst((m_dir.wpath() + L"/c.txt").c_str(), &data);
    ASSERT_NE(handle, -1);
    // 4 is the length of "data", written in SetUp.
    EXPECT_EQ(data.size, 4u);
    EXPECT_GT(data.time_write, 1600000000);
    _findclose(handle);
}

TEST_F(Search, NothingToFindIsENOENT)
{
    _wfinddata_t data{};
    // errno is reset before each call so that a leftover ENOENT cannot satisfy the next check.
    errno = 0;
    EXPECT_EQ(_wfindfirst((m_dir.wpath() + L"/*.bmp").c_str(), &data), -1);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(_wfindfirst((m_dir.wpath() + L"/missing/*.*").c_str(), &data), -1);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(_wfindfirst((m_dir.wpath() + L"/a.log/*.*").c_str(), &data), -1); // a file, not a folder
    EXPECT_EQ(errno, ENOENT);
    // Closing a handle that was never opened fails with -1.
    EXPECT_EQ(_findclose(12345), -1);
}

TEST_F(Search, LinksAreNeverFolders)
{
    // A tree walk that follows the folder bit must not leave the tree through a link.
    TempDir outside;
    testsupport::WriteFile(outside / "precious", "p");
    // escape points to a real folder outside the tree and dangling to a missing target; both must
    // still be listed.
    ASSERT_EQ(::symlink(outside.path().c_str(), (m_dir / "escape").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", (m_dir / "dangling").c_str()), 0);
    const auto found = FindAll(m_dir.wpath() + L"/*");
    std::map<std::wstring, unsigned> attributes(found.begin(), found.end());
    ASSERT_EQ(attributes.count(L"escape"), 1u);
    // The folder bit is clear even though the link's target is a folder.
    EXPECT_EQ(attributes[L"escape"] & _A_SUBDIR, 0u);
    ASSERT_EQ(attributes.count(L"dangling"), 1u);

    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileW((m_dir.wpath() + L"/escape").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The Win32 form marks the link as a reparse point rather than a directory.
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    FindClose(search);
}

TEST_F(Search, Win32FormReportsTheEndAndMissingFolders)
{
    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileW((m_dir.wpath() + L"/*.txt").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(data.cFileName), L"c.txt");
    EXPECT_EQ(data.nFileSizeLow, 4u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    // c.txt is the only .txt file, so the next call already reports the end.
    EXPECT_FALSE(FindNextFileW(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    // A handle that has been closed once cannot be closed again.
    EXPECT_FALSE(FindClose(search));

    EXPECT_EQ(FindFirstFileW((m_dir.wpath() + L"/*.bmp").c_str(), &data), INVALID_HANDLE_VALUE);
    // Unlike _wfindfirst, which gives ENOENT in both cases, no match in an existing folder and a
    // missing folder produce different codes here.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW((m_dir.wpath() + L"/missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Search, CallersMayDeleteWhileSearching)
{
    _wfinddata_t data{};
    const std::intptr_t handle = _wfindfirst((m_dir.wpath() + L"/*").c_str(), &data);
    ASSERT_NE(handle, -1);
    int files = 0;
    do
    {
        const std::wstring path = testsupport::Join(m_dir.wpath(), data.name);
        // ".", ".." and "sub" are skipped, so only the six files are removed.
        if ((data.attrib & _A_SUBDIR) == 0)
            files += _wremove(path.c_str()) == 0 ? 1 : 0;
    } while (_wfindnext(handle, &data) == 0);
    _findclose(handle);
    // A count of 6 shows that every file was still reported after earlier ones were deleted
    // mid-search.
    EXPECT_EQ(files, 6);
    EXPECT_EQ(Names(m_dir.wpath() + L"/*"), (std::vector<std::wstring>{L".", L"..", L"sub"}));
}

TEST(SearchNames, LongestNamesComeWholeAndOverlongOnesAreCut)
{
    TempDir dir;
    const std::string longest(255, 'n'); // the longest name Linux allows
    testsupport::WriteFile(dir / longest, "x");
    // The 255-character name comes back whole.
    EXPECT_EQ(Names(dir.wpath() + L"/n*"), std::vector<std::wstring>{Wide(longest)});

    wchar_t buffer[4];
    // The sentinel at index 3 detects any write past the given size of 3.
    buffer[3] = L'#';
    platform::files::CopyTruncated(L"abcdef", buffer, 3);
    // With size 3, two characters and the terminator fit, giving "ab".
    EXPECT_EQ(std::wstring(buffer), L"ab");
    EXPECT_EQ(buffer[3], L'#');
}

TEST(SearchNames, MaskMatcherBacktracks)
{
    using platform::files::FileSearch;
    // The first '*' must give up "xa" and the second take "xxa" before the final b can match.
    EXPECT_TRUE(FileSearch::MaskMatches(L"*a*b", L"xaxxab"));
    // Trailing stars may match nothing.
    EXPECT_TRUE(FileSearch::MaskMatches(L"a**", L"a"));
    // The mask must cover the whole name, so ".bak" breaks the match.
    EXPECT_FALSE(FileSearch::MaskMatches(L"*.log", L"a.log.bak"));
    EXPECT_FALSE(FileSearch::MaskMatches(L"?", L""));
    // An empty mask matches no non-empty name.
    EXPECT_FALSE(FileSearch::MaskMatches(L"", L"a"));
    // Letter case is ignored even in a name that contains non-ASCII characters.
    EXPECT_TRUE(FileSearch::MaskMatches(L"*.JPG", L"照片.jpg"));
}
