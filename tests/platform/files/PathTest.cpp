// Path calls over real files: copies (also over a running program), moves, deletes,
// attributes, folders, full paths and the current directory.
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include "platform/Files.h"
#include "platform/PathParts.h"
#include "platform/WinError.h"
#include "platform/files/PathText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::Wide;

// lstat reads a link's own mode, not its target's; 07777 keeps the permission, set-id and sticky
// bits and drops the file type.
mode_t ModeOf(const std::string& path)
{
    struct stat info = {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Names left in a folder, to see that no temporary copy stays behind.
std::size_t CountEntries(const std::string& folder)
{
    // Hidden entries are counted too, so a temporary copy left beside the target raises the count.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

// The wrappers only turn narrow paths into wide ones for the W calls.
BOOL Copy(const std::string& from, const std::string& to, BOOL failIfExists)
{
    return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), failIfExists);
}

BOOL Move(const std::string& from, const std::string& to, DWORD flags)
{
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), flags);
}

DWORD Attributes(const std::string& path)
{
    return GetFileAttributesW(Wide(path).c_str());
}
// One rule for the folder of a path, the same for narrow and wide text: the folder of a bare
// name is ".", so that a temporary beside it ("./.name.tmp") or the folder opened for it is the
// current one, never the root ("/.name.tmp") nor the file itself. The name part is what follows
// the last "/", and joining puts folder, "/" and name together as they are.
TEST(PathParts, FolderAndNameOfEveryKindOfPath)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* name;
    };
    // "/x.png" has "/" as its folder, not an empty one. "/a/b/" keeps "/a/b" as its folder with an
    // empty name, and "./x.png" and a bare "x.png" share the folder ".".
    const Case cases[] = {{"/home/u/Desktop/PHOTO.JPG", "/home/u/Desktop", "PHOTO.JPG"},
                          {"/x.png", "/", "x.png"},
                          {"/", "/", ""},
                          {"x.png", ".", "x.png"},
                          {"", ".", ""},
                          {"out/x.png", "out", "x.png"},
                          {"/data/图片/a b.png", "/data/图片", "a b.png"},
                          {"/a/b/", "/a/b", ""},
                          {"./x.png", ".", "x.png"}};
    for (const auto& [path, folder, name] : cases)
    {
        EXPECT_EQ(platform::ParentFolder(std::string(path)), folder) << path;
        // The wide overload must give the same folder as the narrow one for each case.
        EXPECT_EQ(platform::ParentFolder(Wide(path)), Wide(folder)) << path;
        EXPECT_EQ(platform::NamePart(path), name) << path;
    }
    EXPECT_EQ(platform::JoinPath("/out", "x.png"), "/out/x.png");
    // Joining adds "/" with no collapsing: "/" gives "//x.png", "/out/" gives "/out//.x.tmp", and
    // an empty folder gives "/x.png".
    EXPECT_EQ(platform::JoinPath("/", "x.png"), "//x.png");
    EXPECT_EQ(platform::JoinPath("", "x.png"), "/x.png");
    EXPECT_EQ(platform::JoinPath("/out/", ".x.tmp"), "/out//.x.tmp");
    // The root is its own folder: a walk up from any absolute path ends there.
    std::wstring folder = L"/a/b/c";
    // /a/b/c goes to /a/b, then /a, then /, and the fourth step stays at /.
    for (int step = 0; step < 4; ++step)
        folder = platform::ParentFolder(folder);
    EXPECT_EQ(folder, L"/");
}

} // namespace

TEST(CopyFile, KeepsBytesPermissionsAndWriteTime)
{
    TempDir dir;
    const std::string source = dir / "tool.sh";
    // The contents hold a NUL and a 0xff byte; the explicit length of 18 keeps everything after
    // the NUL.
    testsupport::WriteFile(source, std::string("#!/bin/sh\n\0binary\xff", 18));
    ASSERT_EQ(::chmod(source.c_str(), 0750), 0);
    // The second timespec is the write time, with nanoseconds, so the copy must carry it to the
    // nanosecond.
    const timespec times[2] = {{1000000000, 0}, {1200000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    ASSERT_TRUE(Copy(source, dir / "copy.sh", TRUE));
    EXPECT_EQ(ReadFile(dir / "copy.sh"), ReadFile(source));
    EXPECT_EQ(ModeOf(dir / "copy.sh"), 0750u);
    struct stat info = {};
    ASSERT_EQ(::stat((dir / "copy.sh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(info.st_mtim.tv_nsec, 123456789);
    // Only the source and the copy exist: no temporary file is left behind.
    EXPECT_EQ(CountEntries(dir.path()), 2u);

    // A set-id bit does not travel with a copy.
    ASSERT_EQ(::chmod(source.c_str(), 04755), 0);
    ASSERT_TRUE(Copy(source, dir / "copy.sh", FALSE));
    // 04755 on the source arrives as 0755: the set-user-id bit is dropped.
    EXPECT_EQ(ModeOf(dir / "copy.sh"), 0755u);
}

TEST(CopyFile, FailIfExistsKeepsTheTargetAndOverwriteReplacesIt)
{
    TempDir dir;
    testsupport::WriteFile(dir / "new", "new");
    testsupport::WriteFile(dir / "old", "old");
    // With failIfExists set, an existing target fails with ERROR_FILE_EXISTS and keeps its
    // contents.
    EXPECT_FALSE(Copy(dir / "new", dir / "old", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadFile(dir / "old"), "old");
    ASSERT_TRUE(Copy(dir / "new", dir / "old", FALSE));
    EXPECT_EQ(ReadFile(dir / "old"), "new");
    // After the overwrite the folder still holds just the two files.
    EXPECT_EQ(CountEntries(dir.path()), 2u);
}

TEST(CopyFile, FailuresLeaveNoPartialFile)
{
    TempDir dir;
    EXPECT_FALSE(Copy(dir / "missing", dir / "target", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(CreateDirectoryW(Wide(dir / "sub").c_str(), nullptr));
    // Copying a folder as the source fails.
    EXPECT_FALSE(Copy(dir / "sub", dir / "target", FALSE)); // a folder is not copied
    testsupport::WriteFile(dir / "file", "x");
    EXPECT_FALSE(Copy(dir / "file", dir / "sub", FALSE)); // nor copied over a folder
    // A folder as the target fails with ERROR_ACCESS_DENIED.
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(Copy(dir / "file", dir / "nofolder/target", FALSE));
    // None of the failed copies left a file: only "file" and "sub" remain, and "sub" stays empty.
    EXPECT_EQ(CountEntries(dir.path()), 2u);
    EXPECT_EQ(CountEntries(dir / "sub"), 0u);
}

TEST(CopyFile, ReplacesARunningProgram)
{
    TempDir dir;
    const std::string program = dir / "sleeper";
    // A copy of /bin/sleep, so the test owns a program file it may overwrite while it runs.
    ASSERT_TRUE(Copy("/bin/sleep", program, FALSE));
    testsupport::ChildProcess sleeper;
    ASSERT_TRUE(sleeper.StartProgram(program, {"30"})); // running the file once this returns

    testsupport::WriteFile(dir / "update", "new program");
    // The overwrite succeeds while the file is being executed, and the running process keeps
    // going.
    EXPECT_TRUE(Copy(dir / "update", program, FALSE)) << GetLastError();
    EXPECT_EQ(ReadFile(program), "new program");
    EXPECT_TRUE(sleeper.IsRunning()) << "it was still running the old file";
}

TEST(MoveFile, ReplacesOnlyWhenAsked)
{
    TempDir dir;
    testsupport::WriteFile(dir / "a", "a");
    testsupport::WriteFile(dir / "b", "b");
    // With no flags, an existing target is refused with ERROR_ALREADY_EXISTS; MoveFileW behaves
    // the same.
    EXPECT_FALSE(Move(dir / "a", dir / "b", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(MoveFileW(Wide(dir / "a").c_str(), Wide(dir / "b").c_str()));
    EXPECT_EQ(ReadFile(dir / "b"), "b");
    // Only MOVEFILE_REPLACE_EXISTING lets the move overwrite b, and the source is gone afterwards.
    ASSERT_TRUE(Move(dir / "a", dir / "b", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(ReadFile(dir / "b"), "a");
    EXPECT_FALSE(Exists(dir / "a"));
    ASSERT_TRUE(Move(dir / "b", dir / "c", 0));
    EXPECT_EQ(ReadFile(dir / "c"), "a");

    // Folders move too, and are not merged into an existing one.
    ASSERT_TRUE(CreateDirectoryW(Wide(dir / "d1").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(Wide(dir / "d2").c_str(), nullptr));
    // Moving a folder onto an existing folder fails rather than merging the two.
    EXPECT_FALSE(Move(dir / "d1", dir / "d2", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(Move(dir / "d1", dir / "d3", 0));
}

TEST(MoveFile, CrossesFileSystemsOnlyWithCopyAllowed)
{
    // mkdtemp fills in the X's; without /dev/shm the test is skipped.
    std::string other = "/dev/shm/pictavo-move-XXXXXX";
    if (::mkdtemp(other.data()) == nullptr)
        GTEST_SKIP() << "no /dev/shm";
    struct stat here = {};
    struct stat there = {};
    TempDir dir;
    ::stat(dir.path().c_str(), &here);
    ::stat(other.c_str(), &there);
    // The checks only run when the two folders are on different devices; otherwise the test just
    // creates and removes the folder.
    if (here.st_dev != there.st_dev)
    {
        testsupport::WriteFile(dir / "a", "payload");
        EXPECT_FALSE(Move(dir / "a", other + "/a", 0));
        EXPECT_EQ(GetLastError(), 17u); // not the same device
        testsupport::WriteFile(other + "/a", "old");
        // Copying across devices is allowed but replacing is not, so the existing target keeps
        // "old".
        EXPECT_FALSE(Move(dir / "a", other + "/a", MOVEFILE_COPY_ALLOWED));
        EXPECT_EQ(ReadFile(other + "/a"), "old");
        // With both flags the target is replaced and the source removed, as a full move would.
        EXPECT_TRUE(Move(dir / "a", other + "/a", MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(ReadFile(other + "/a"), "payload");
        EXPECT_FALSE(Exists(dir / "a"));
    }
    // The folder outside TempDir is removed by hand whether or not the checks ran.
    std::filesystem::remove_all(other);
}

TEST(DeleteFile, RemovesFilesAndLinksButNeverFolders)
{
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(Wide(dir / "sub").c_str(), nullptr));
    testsupport::WriteFile(dir / "sub/keep", "k");
    // A link pointing at the folder, to show that deleting the link leaves the folder alone.
    ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "link").c_str()), 0);
    // A folder is refused with ERROR_ACCESS_DENIED.
    EXPECT_FALSE(DeleteFileW(Wide(dir / "sub").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileW(Wide(dir / "link").c_str()));
    // Deleting the link left the folder's file in place.
    EXPECT_EQ(ReadFile(dir / "sub/keep"), "k");
    EXPECT_FALSE(DeleteFileW(Wide(dir / "missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FileAttributes, DescribeKindsReadOnlyHiddenAndLinks)
{
    TempDir dir;
    testsupport::WriteFile(dir / "file", "x");
    testsupport::WriteFile(dir / ".hidden", "x");
    ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "filelink").c_str()), 0);
    ASSERT_EQ(::symlink(dir.path().c_str(), (dir / "dirlink").c_str()), 0);

    // A plain file reports only FILE_ATTRIBUTE_ARCHIVE.
    EXPECT_EQ(Attributes(dir / "file"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(Attributes(dir.path()), FILE_ATTRIBUTE_DIRECTORY);
    // A leading dot adds FILE_ATTRIBUTE_HIDDEN.
    EXPECT_EQ(Attributes(dir / ".hidden"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    // Links report FILE_ATTRIBUTE_REPARSE_POINT; a link to a folder adds FILE_ATTRIBUTE_DIRECTORY.
    EXPECT_EQ(Attributes(dir / "filelink"), FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(Attributes(dir / "dirlink"), FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(Attributes(dir / "missing"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A path that runs through a file gives ERROR_PATH_NOT_FOUND, while a missing last name gives
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(Attributes(dir / "file/below"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    ASSERT_EQ(::chmod((dir / "file").c_str(), 0664), 0);
    // Starting from 0664, read-only clears every write bit and gives 0444.
    ASSERT_TRUE(SetFileAttributesW(Wide(dir / "file").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ModeOf(dir / "file"), 0444u);
    EXPECT_EQ(Attributes(dir / "file"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(SetFileAttributesW(Wide(dir / "file").c_str(), FILE_ATTRIBUTE_NORMAL));
    // FILE_ATTRIBUTE_NORMAL gives 0644, not the earlier 0664.
    EXPECT_EQ(ModeOf(dir / "file"), 0644u);
    EXPECT_FALSE(SetFileAttributesW(Wide(dir / "missing").c_str(), FILE_ATTRIBUTE_NORMAL));
}

TEST(Folders, CreateRemoveAndTest)
{
    TempDir dir;
    const std::wstring sub = Wide(dir / "sub");
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    // Creating it a second time fails with ERROR_ALREADY_EXISTS, and a missing parent gives
    // ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(CreateDirectoryW(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(Wide(dir / "a/b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "link").c_str()), 0);
    testsupport::WriteFile(dir / "file", "x");
    // PathIsDirectoryW returns the directory flag's value, not just TRUE.
    EXPECT_EQ(PathIsDirectoryW(sub.c_str()), static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(PathIsDirectoryW(Wide(dir / "link").c_str())); // followed, as a path to use
    EXPECT_FALSE(PathIsDirectoryW(Wide(dir / "file").c_str()));
    EXPECT_TRUE(PathFileExistsW(Wide(dir / "file").c_str()));
    EXPECT_FALSE(PathFileExistsW(Wide(dir / "missing").c_str()));

    testsupport::WriteFile(dir / "sub/x", "x");
    EXPECT_FALSE(RemoveDirectoryW(sub.c_str()));
    // A folder that still holds a file fails with ERROR_DIR_NOT_EMPTY.
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(RemoveDirectoryW(Wide(dir / "link").c_str())); // the link goes, not the folder
    EXPECT_TRUE(Exists(dir / "sub/x"));
    // A plain file is not removed as a folder.
    EXPECT_FALSE(RemoveDirectoryW(Wide(dir / "file").c_str()));
}

TEST(Folders, NonAsciiNamesRoundTrip)
{
    TempDir dir;
    const std::wstring folder = dir.wpath() + L"/图片转换";
    const std::wstring file = folder + L"/照片 1.jpg";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // CREATE_NEW makes the file only if it does not exist yet.
    HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    EXPECT_TRUE(Exists(dir.path() +
                       "/\xe5\x9b\xbe\xe7\x89\x87\xe8\xbd\xac\xe6\x8d\xa2/\xe7\x85\xa7\xe7\x89\x87 1.jpg"));
    ASSERT_TRUE(CopyFileW(file.c_str(), (folder + L"/副本.jpg").c_str(), TRUE));
    EXPECT_TRUE(PathFileExistsW((folder + L"/副本.jpg").c_str()));

    WIN32_FIND_DATAW found{};
    // A wildcard after a non-ASCII prefix must match the file's wide name.
    HANDLE search = FindFirstFileW((folder + L"/照*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(found.cFileName), L"照片 1.jpg");
    FindClose(search);
}

TEST(CurrentDirectory, BufferSizesFollowWindows)
{
    TempDir dir;
    wchar_t previous[4096];
    ASSERT_GT(GetCurrentDirectoryW(4096, previous), 0u);
    const std::wstring target = dir.wpath() + L"/目录";
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(target.c_str()));

    // With no buffer the call returns the size it needs, counting the terminator: the path length
    // + 1.
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    EXPECT_EQ(needed, target.size() + 1);
    std::wstring small(3, L'#');
    // A buffer that is too small gets the needed size back and its contents are left unchanged.
    EXPECT_EQ(GetCurrentDirectoryW(3, small.data()), needed);
    EXPECT_EQ(small, L"###"); // untouched
    std::wstring exact(needed, L'#');
    // With an exact buffer the call returns the length without the terminator.
    EXPECT_EQ(GetCurrentDirectoryW(needed, exact.data()), needed - 1);
    EXPECT_EQ(exact.c_str(), target);

    wchar_t full[4096];
    LPWSTR name = nullptr;
    // "." and "a/.." drop out and "//" becomes "/", giving target + "/b/c.txt"; "/b/c.txt" has 8
    // characters, and name points at "c.txt".
    EXPECT_EQ(GetFullPathNameW(L"./a/../b//c.txt", 4096, full, &name), target.size() + 8);
    EXPECT_EQ(std::wstring(full), target + L"/b/c.txt");
    EXPECT_EQ(std::wstring(name), L"c.txt");
    // ".." above the root stays at the root, so the result is "/y", which has length 2.
    EXPECT_EQ(GetFullPathNameW(L"/x/../../y", 4096, full, nullptr), 2u);
    EXPECT_EQ(std::wstring(full), L"/y");
    // A 2-character buffer cannot hold "/abc", so the call returns 5, the size including the
    // terminator.
    EXPECT_EQ(GetFullPathNameW(L"/abc", 2, full, nullptr), 5u);

    EXPECT_FALSE(SetCurrentDirectoryW((dir.wpath() + L"/missing").c_str()));
    // The previous directory is restored, so later tests in the process run from where they
    // started.
    ASSERT_TRUE(SetCurrentDirectoryW(previous));
}
