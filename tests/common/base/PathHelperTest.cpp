/*
 * Checks the path helpers against the real file system: the program's folder, joining and
 * splitting of path text, file size, single-item operations that take only absolute plain paths,
 * and recursive creation, deletion and listing of folders. Each test that touches disk works
 * inside its own TempDir. It builds files with WriteFile or std::filesystem, calls the helper in
 * its wide or narrow form, and then checks the disk again. LongPathOperations moves the working
 * folder into the temporary folder and back to "/" before its absolute-path checks.
 */
#include "common/base/PathHelper.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace fs = std::filesystem;

TEST(ModuleDir, IsTheFolderOfTheRunningProgram)
{
    const std::wstring dir = GetModuleDir();
    ASSERT_FALSE(dir.empty());
    // The folder has no trailing slash, so Join with a file name gives a single separator.
    EXPECT_NE(dir.back(), L'/');
    EXPECT_EQ(dir, Wide(testsupport::ProgramDir()));
}

// Join writes the folder, "/" and the name as they are; BaseName is what follows the last "/";
// Stem drops the last extension of the base name, and a dot that begins the name starts none.
// The wide forms give the same texts.
TEST(PathText, JoinsAndSplitsAsWritten)
{
    struct JoinCase
    {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // Join neither trims nor normalizes: an empty folder gives a leading "/", a folder ending in
    // "/" gives "//", an empty name leaves a trailing "/", and "." segments stay as written.
    const JoinCase joins[] = {
        {"/out", "a.png", "/out/a.png"}, {"", "a.png", "/a.png"},           {"/out/", "a.png", "/out//a.png"},
        {"/out", "", "/out/"},           {"out", "sub/./a", "out/sub/./a"},
    };
    for (const JoinCase& c : joins)
    {
        // Each case goes through both the narrow and the wide overload, and the inputs are printed
        // on failure.
        EXPECT_EQ(::Join(std::string(c.folder), std::string(c.name)), c.joined)
            << c.folder << " + " << c.name;
        EXPECT_EQ(::Join(Wide(c.folder), Wide(c.name)), Wide(c.joined)) << c.folder << " + " << c.name;
    }

    struct NameCase
    {
        const char* path;
        const char* base;
        const char* stem;
    };
    // For "a.b.tar.png" only ".png" goes. ".png" stays whole because its only dot begins the name.
    // "..png" loses ".png" after its leading dot and leaves ".". The dot in "/in.d" belongs to the
    // folder, so "noext" stays whole. "a." loses just the dot. A path ending in "/" and an empty
    // path give an empty base and stem.
    const NameCase names[] = {
        {"/in/photo.png", "photo.png", "photo"},
        {"/in/a.b.tar.png", "a.b.tar.png", "a.b.tar"},
        {"/in/.png", ".png", ".png"},
        {"/in/..png", "..png", "."},
        {"/in/noext", "noext", "noext"},
        {"/in.d/noext", "noext", "noext"},
        {"/in/a.", "a.", "a"},
        {"photo.png", "photo.png", "photo"},
        {".png", ".png", ".png"},
        {"/in/", "", ""},
        {"", "", ""},
    };
    for (const NameCase& c : names)
    {
        EXPECT_EQ(BaseName(std::string(c.path)), c.base) << c.path;
        EXPECT_EQ(BaseName(Wide(c.path)), Wide(c.base)) << c.path;
        // Stem is checked in its narrow form only.
        EXPECT_EQ(Stem(std::string(c.path)), c.stem) << c.path;
    }
}

TEST(FileSize, CountsWritableFilesOnly)
{
    TempDir dir;
    WriteFile(dir / "data.bin", std::string(70000, 'x'));
    EXPECT_EQ(GetFileSize64(Wide(dir / "data.bin")), 70000u);
    WriteFile(dir / "empty", "");
    EXPECT_EQ(GetFileSize64(Wide(dir / "empty")), 0u);
    // A missing file reports 0, the same as an empty file.
    EXPECT_EQ(GetFileSize64(Wide(dir / "missing")), 0u);
    WriteFile(dir / "readonly", "12345");
    ::chmod((dir / "readonly").c_str(), 0444);
    // The file holds 5 bytes, yet it reports 0 once it is read-only, so 0 alone does not tell an
    // empty, missing or read-only file apart.
    EXPECT_EQ(GetFileSize64(Wide(dir / "readonly")), 0u);
    // The size query leaves the file as it was.
    EXPECT_EQ(ReadFile(dir / "readonly"), "12345");
}

TEST(LongPathOperations, RefuseRelativeAndDottedPaths)
{
    TempDir dir;
    WriteFile(dir / "file.txt", "x");
    // With the working folder set here, "file.txt" and "newdir" would resolve to real entries if
    // relative paths were taken, so the -1 results below come from the form of the path.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    EXPECT_EQ(PathExists(Wide(dir / "file.txt"), 0), 0);
    EXPECT_EQ(PathExists(L"file.txt", 0), -1);
    // This absolute path names the existing file through a "./" segment, yet it is still refused.
    EXPECT_EQ(PathExists(Wide(dir / "./file.txt"), 0), -1);
    EXPECT_EQ(PathExists(Wide(dir / "sub/../file.txt"), 0), -1);
    // -1 also covers an absolute path that does not exist, so it does not by itself mean the path
    // was refused.
    EXPECT_EQ(PathExists(Wide(dir / "missing"), 0), -1);
    EXPECT_EQ(RemoveFile(L"file.txt"), -1);
    EXPECT_TRUE(Exists(dir / "file.txt"));
    EXPECT_EQ(MakeDir(L"newdir"), -1);
    EXPECT_FALSE(Exists(dir / "newdir"));
    // Leaves the temporary folder, so nothing after this depends on the working folder.
    ASSERT_EQ(::chdir("/"), 0);

    EXPECT_EQ(MakeDir(Wide(dir / "newdir")), 0);
    EXPECT_TRUE(IsDirectory(Wide(dir / "newdir")));
    // MakeDir makes one level only: an existing folder gives -1, and "a/b" gives -1 because "a" is
    // missing.
    EXPECT_EQ(MakeDir(Wide(dir / "newdir")), -1);
    EXPECT_EQ(MakeDir(Wide(dir / "a/b")), -1);
    EXPECT_EQ(RemoveFile(Wide(dir / "file.txt")), 0);
    EXPECT_FALSE(Exists(dir / "file.txt"));
    // A second removal of the same file gives -1.
    EXPECT_EQ(RemoveFile(Wide(dir / "file.txt")), -1);
}

TEST(CreateDirectoryTree, MakesMissingLevelsOnly)
{
    TempDir dir;
    // An empty path is rejected.
    EXPECT_FALSE(CreateDirectoryTree(std::wstring()));
    EXPECT_TRUE(CreateDirectoryTree(Wide(dir / "a/b/c")));
    EXPECT_TRUE(IsDirectory(Wide(dir / "a/b/c")));
    // Existing folders, a trailing slash and the narrow form all succeed without change.
    EXPECT_TRUE(CreateDirectoryTree(Wide(dir / "a/b/c/")));
    EXPECT_TRUE(CreateDirectoryTree(std::string(dir / "a/b/d")));
    EXPECT_TRUE(IsDirectory(Wide(dir / "a/b/d")));
    // A file in place of a folder stops the walk at that level.
    WriteFile(dir / "a/file", "x");
    // "a/file" is a regular file, so no level can be made under it, and the file keeps its
    // content.
    EXPECT_FALSE(CreateDirectoryTree(Wide(dir / "a/file/deeper")));
    EXPECT_EQ(ReadFile(dir / "a/file"), "x");
    EXPECT_FALSE(Exists(dir / "a/file/deeper"));
}

TEST(DeleteDirectoryTree, RemovesNestedFoldersAndReportsSearchFailures)
{
    TempDir dir;
    const std::string root = dir / "tree";
    fs::create_directories(root + "/one/two/three");
    fs::create_directories(root + "/empty");
    WriteFile(root + "/top.txt", "1");
    WriteFile(root + "/.hidden", "1");
    WriteFile(root + "/one/two/three/deep.txt", "1");
    // Hidden files, empty folders and nested levels all go, and the root itself goes too.
    EXPECT_TRUE(DeleteDirectoryTree(Wide(root)));
    EXPECT_FALSE(Exists(root));

    EXPECT_FALSE(DeleteDirectoryTree(Wide(dir / "missing")));
    WriteFile(dir / "plain", "x");
    EXPECT_FALSE(DeleteDirectoryTree(Wide(dir / "plain")));
    // A plain file given as the root gives false, yet it is removed, so false does not mean the
    // disk was left unchanged.
    EXPECT_FALSE(Exists(dir / "plain"));
}

TEST(DeleteDirectoryTree, NeverFollowsSymbolicLinks)
{
    TempDir dir;
    const std::string outside = dir / "outside";
    fs::create_directories(outside + "/inner");
    WriteFile(outside + "/keep.txt", "keep");
    WriteFile(outside + "/inner/keep2.txt", "keep");
    WriteFile(dir / "target.txt", "target");

    const std::string root = dir / "tree";
    fs::create_directories(root + "/sub");
    fs::create_directory_symlink(outside, root + "/sub/dirlink");
    fs::create_symlink(dir / "target.txt", root + "/filelink");
    fs::create_symlink(dir / "nowhere", root + "/dangling");
    EXPECT_TRUE(DeleteDirectoryTree(Wide(root)));
    // symlink_status is used so that a leftover dangling link would still count as present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    // The targets of the folder link and the file link keep their content, so the walk removed the
    // links without descending into them.
    EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep");
    EXPECT_EQ(ReadFile(outside + "/inner/keep2.txt"), "keep");
    EXPECT_EQ(ReadFile(dir / "target.txt"), "target");

    // A link given as the folder itself goes as a link; its target stays whole.
    fs::create_directory_symlink(outside, dir / "toplink");
    // A top-level link gives false, but the link itself is still removed, as the next check shows.
    EXPECT_FALSE(DeleteDirectoryTree(Wide(dir / "toplink")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "toplink")));
    EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep");
}

TEST(ListDirectory, GivesFileNamesButNoFolders)
{
    TempDir dir;
    std::vector<std::wstring> names;
    ListDirectory(&names, Wide(dir.path()));
    // An empty folder and a missing folder both leave the list empty.
    EXPECT_TRUE(names.empty());
    ListDirectory(&names, Wide(dir / "missing"));
    EXPECT_TRUE(names.empty());

    fs::create_directories(dir / "folder/inner");
    WriteFile(dir / "b.png", "x");
    WriteFile(dir / "a.jpg", "x");
    WriteFile(dir / ".hidden", "x");
    WriteFile(dir / "folder/nested.png", "x");
    // Only files directly in the folder are listed, hidden ones included; "folder" and the file
    // nested in it are left out.
    ListDirectory(&names, Wide(dir.path()));
    // Sorted so the comparison does not depend on the listing order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L".hidden", L"a.jpg", L"b.png"}));
}
