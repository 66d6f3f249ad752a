/*
 * Wraps path and file operations over the Win32-style calls used on Linux: joining and splitting
 * names, file size, existence checks, single removals and mkdir, and recursive create, delete and
 * listing. PathExists, RemoveFile and MakeDir refuse any path that is relative or holds a "." or
 * ".." component and return -1 for it; CreateDirectoryTree and DeleteDirectoryTree do their work
 * through those calls, so the same rule holds for them. Every directory walk goes through
 * ForEachDirectoryEntry, which passes each found entry to a callback.
 */
#include "common/base/PathHelper.h"

#include "common/base/StringHelper.h"

#include "platform/PathParts.h"
#include "platform/Win32.h"

#include <climits>
#include <cstdlib>

namespace
{
bool IsDotName(const std::wstring& name)
{
    return name == L"." || name == L"..";
}

// What the long-path form accepts: absolute, and no "." or ".." component.
bool IsPlainAbsolute(const std::wstring& path)
{
    if (path.empty() || path.front() != L'/')
        return false;
    // Walks one component at a time; "<=" lets the last component be checked too. Empty components
    // are accepted: "/" and "/a//b/" pass, while "/a/../b" fails at "..".
    size_t begin = 1;
    while (begin <= path.size())
    {
        size_t end = path.find(L'/', begin);
        if (end == std::wstring::npos)
            end = path.size();
        if (IsDotName(path.substr(begin, end - begin)))
            return false;
        begin = end + 1;
    }
    return true;
}

bool IsSymbolicLink(const std::wstring& path)
{
    // The reparse-point attribute is taken as the mark of a symbolic link.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace

bool ForEachDirectoryEntry(const std::wstring& pattern, const std::function<void(const _wfinddata_t&)>& visit)
{
    _wfinddata_t entry{};
    const intptr_t search = _wfindfirst(pattern.c_str(), &entry);
    // No match, or a search that cannot start, returns false without calling visit; otherwise
    // every entry is visited, "." and ".." among them.
    if (search == -1)
        return false;
    do
        visit(entry);
    while (_wfindnext(search, &entry) == 0);
    _findclose(search);
    return true;
}

std::wstring GetModuleDir()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir = path;
    const size_t slash = dir.rfind(L'/');
    // A path with no slash is returned whole.
    return slash == std::wstring::npos ? dir : dir.substr(0, slash);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    // Always inserts one slash: "a/" and "b" give "a//b".
    return folder + L"/" + name;
}

std::string Join(const std::string& folder, const std::string& name)
{
    return platform::JoinPath(folder, name);
}

std::string BaseName(const std::string& path)
{
    return platform::NamePart(path);
}

std::wstring BaseName(const std::wstring& path)
{
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::string Stem(const std::string& path)
{
    const std::string name = BaseName(path);
    const size_t dot = name.rfind('.');
    // A leading dot is kept as part of the name: ".bashrc" stays ".bashrc", and "a.tar.gz" gives
    // "a.tar".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::uint64_t GetFileSize64(const std::wstring& path)
{
    // Only a file that may be written has a size here, so it is opened for reading and writing;
    // the read-only attribute refuses the write open too, even for a user whom the file system
    // would let through.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return 0;
    FILE* file = _wfopen(path.c_str(), L"r+b");
    if (file == nullptr)
        return 0;
    std::uint64_t size = 0;
    if (fseeko(file, 0, SEEK_END) == 0)
    {
        const off_t end = ftello(file);
        // A failed ftello gives -1, which becomes a size of 0.
        size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    fseeko(file, 0, SEEK_SET);
    std::fclose(file);
    return size;
}

bool IsDirectory(const std::wstring& path)
{
    return PathIsDirectoryW(path.c_str()) != FALSE;
}

int PathExists(const std::wstring& path, int mode)
{
    if (!IsPlainAbsolute(path))
        return -1;
    // mode goes to _waccess unchanged, with 0 asking only whether the path exists; the result is 0
    // or -1.
    return _waccess(path.c_str(), mode) == 0 ? 0 : -1;
}

int RemoveFile(const std::wstring& path)
{
    if (!IsPlainAbsolute(path))
        return -1;
    return _wremove(path.c_str()) == 0 ? 0 : -1;
}

int MakeDir(const std::wstring& path)
{
    if (!IsPlainAbsolute(path))
        return -1;
    return _wmkdir(path.c_str()) == 0 ? 0 : -1;
}

bool CreateDirectoryTree(const std::wstring& path)
{
    if (path.empty())
        return false;
    std::wstring normalized = path;
    NormalizeSlashes(normalized);
    // Only the prefixes that end before a slash are created: for "/tmp/a/b" they are "/tmp" and
    // "/tmp/a", so the last folder is made only when the path ends in a slash. A relative first
    // component fails MakeDir and ends the walk with false.
    for (size_t slash = normalized.find(L'/'); slash != std::wstring::npos;
         slash = normalized.find(L'/', slash + 1))
    {
        const std::wstring prefix = normalized.substr(0, slash);
        if (prefix.empty() || IsDirectory(prefix))
            continue;
        if (MakeDir(prefix) != 0)
            return false;
    }
    return true;
}

bool CreateDirectoryTree(const std::string& path)
{
    return CreateDirectoryTree(AnsiToWide(path));
}

bool DeleteDirectoryTree(const std::wstring& dir)
{
    // A link given as the folder itself is removed as a link: its target is not ours to empty.
    const bool searched =
        !IsSymbolicLink(dir) && ForEachDirectoryEntry(dir + L"/*.*", [&dir](const _wfinddata_t& entry) {
            const std::wstring name = entry.name;
            if (IsDotName(name))
                return;
            if (entry.attrib & _A_SUBDIR) // never set for a link
                DeleteDirectoryTree(Join(dir, name));
            else
                RemoveFile(Join(dir, name));
        });
    if (!searched)
    {
        RemoveFile(dir);
        return false;
    }
    // Children are removed before the folder itself. The result of _wrmdir is not checked: true
    // only means the folder was searched.
    _wrmdir(dir.c_str());
    return true;
}

void ListDirectory(std::vector<std::wstring>* out, const std::wstring& dir)
{
    ForEachDirectoryEntry(dir + L"/*", [out](const _wfinddata_t& entry) {
        // Only non-folder names are added, without their folder, and they are appended to what out
        // already holds.
        if ((entry.attrib & _A_SUBDIR) == 0)
            out->push_back(entry.name);
    });
}

std::wstring RealPath(const std::wstring& path)
{
    char resolved[PATH_MAX] = {};
    // Any path that realpath cannot resolve, a missing one among them, gives an empty string.
    return ::realpath(WideToAnsi(path).c_str(), resolved) != nullptr ? AnsiToWide(resolved) : std::wstring();
}
