// Path-level calls: copy, move, delete, attributes, folders and the current directory.
#include "platform/PathParts.h"
#include "platform/files/FileStatus.h"
#include "platform/files/PathOperations.h"
#include "platform/files/PathText.h"

#include "platform/Files.h"
#include "platform/Utf.h"
#include "platform/WinError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using platform::files::FileStatus;
using platform::files::NarrowPath;

// Sets the translated code as the last error in every case, including 0, and returns TRUE only for
// 0.
BOOL Report(int err)
{
    SetLastError(platform::ErrorFromErrno(err));
    return err == 0 ? TRUE : FALSE;
}

// Turns a POSIX call's 0 or -1 into 0 or the errno it left.
int Errno(int result)
{
    return result == 0 ? 0 : errno;
}

// Runs action (UTF-8 path -> 0 or errno) and reports its result as the last error.
template <class Action> BOOL OnPath(LPCWSTR wide, Action action)
{
    std::string path;
    // NarrowPath has already set the last error for a null or empty path.
    if (!NarrowPath(wide, &path))
        return FALSE;
    return Report(action(path));
}

bool IsFolderThroughLinks(const std::string& path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Lexically resolves "." and ".." and doubled "/" in an absolute path.
std::string Normalise(const std::string& absolute)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Uses <= so the text after the last '/' is also taken. "/a/./b/../c" splits into "", "a",
    // ".", "b", "..", "c", and the result is "/a/c"; a ".." at the root is dropped.
    while (start <= absolute.size())
    {
        const std::size_t end = std::min(absolute.find('/', start), absolute.size());
        const std::string part = absolute.substr(start, end - start);
        if (part == "..")
        {
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    // A trailing slash survives, so "/a/b/" gives "/a/b/", while "/" alone gives "/" and not "//".
    const bool trailing = absolute.size() > 1 && absolute.back() == '/';
    return result.empty() ? "/" : (trailing ? result + "/" : result);
}

bool CurrentFolder(std::string* folder)
{
    // getcwd fails with ERANGE when the buffer is too short, so the buffer doubles from 4096 until
    // the path fits; any other errno ends the call with the last error set.
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr)
    {
        if (errno != ERANGE)
        {
            platform::SetLastErrorFromErrno();
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
    *folder = buffer.data();
    return true;
}
} // namespace

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    std::string from;
    std::string to;
    if (!NarrowPath(existingFileName, &from) || !NarrowPath(newFileName, &to))
        return FALSE;
    const int err = platform::files::CopyRegularFile(from, to, failIfExists != FALSE);
    // An existing target is reported as ERROR_FILE_EXISTS directly rather than through the errno
    // mapping. EISDIR is reported as access denied.
    if (err == EEXIST)
    {
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    return Report(err == EISDIR ? EACCES : err);
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName)
{
    return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    // A move across devices (EXDEV) is reported with this code instead of through the errno
    // mapping.
    constexpr DWORD kNotSameDevice = 17;
    std::string from;
    std::string to;
    if (!NarrowPath(existingFileName, &from) || !NarrowPath(newFileName, &to))
        return FALSE;
    // A move deferred to a reboot cannot be done, so the flag is refused before anything is moved.
    if ((flags & MOVEFILE_DELAY_UNTIL_REBOOT) != 0)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const int err = platform::files::MovePath(from, to, flags);
    if (err == EXDEV)
    {
        SetLastError(kNotSameDevice);
        return FALSE;
    }
    return Report(err);
}

BOOL DeleteFileW(LPCWSTR fileName)
{
    return OnPath(fileName, [](const std::string& path) {
        struct stat info = {};
        // lstat judges a link as itself, so a link is unlinked while a real folder is refused with
        // EACCES.
        if (::lstat(path.c_str(), &info) != 0)
            return errno;
        return S_ISDIR(info.st_mode) ? EACCES : Errno(::unlink(path.c_str()));
    });
}

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    std::string path;
    if (!NarrowPath(fileName, &path))
        return INVALID_FILE_ATTRIBUTES;
    FileStatus status;
    if (const int err = platform::files::StatPath(path, false, &status); err != 0)
    {
        Report(err);
        return INVALID_FILE_ATTRIBUTES;
    }
    SetLastError(ERROR_SUCCESS);
    // The link's target is checked with stat only for a symbolic link, so that a link to a folder
    // can be reported as a directory.
    return platform::files::AttributesOf(status, path, S_ISLNK(status.mode) && IsFolderThroughLinks(path));
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes)
{
    return OnPath(fileName, [fileAttributes](const std::string& path) {
        struct stat info = {};
        if (::stat(path.c_str(), &info) != 0)
            return errno;
        // Keeps only the permission bits. Setting read-only clears all three write bits, so 0664
        // becomes 0444; clearing it adds only the owner's write bit, so 0444 becomes 0644.
        const mode_t mode = info.st_mode & 07777;
        const bool readOnly = (fileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        return Errno(::chmod(path.c_str(), readOnly ? (mode & ~mode_t{0222}) : (mode | S_IWUSR)));
    });
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES)
{
    // The process umask narrows mode 0777, as it does for any mkdir.
    const BOOL made =
        OnPath(pathName, [](const std::string& path) { return Errno(::mkdir(path.c_str(), 0777)); });
    // A missing folder on the way is "path not found", as Windows tells it apart from the last name.
    if (made == FALSE && GetLastError() == ERROR_FILE_NOT_FOUND)
        SetLastError(ERROR_PATH_NOT_FOUND);
    return made;
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    return OnPath(pathName, [](const std::string& path) {
        struct stat info = {};
        // A link to a folder is removed as the link, as Windows removes a folder link.
        if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && IsFolderThroughLinks(path))
            return Errno(::unlink(path.c_str()));
        return Errno(::rmdir(path.c_str()));
    });
}

BOOL PathIsDirectoryW(LPCWSTR path)
{
    std::string narrow;
    if (!NarrowPath(path, &narrow))
        return FALSE;
    // Returns the directory flag's value as a nonzero BOOL rather than TRUE.
    return IsFolderThroughLinks(narrow) ? static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY) : FALSE;
}

BOOL PathFileExistsW(LPCWSTR path)
{
    return OnPath(path, [](const std::string& narrow) {
        struct stat info = {};
        // Uses lstat, so a dangling link still counts as existing.
        return Errno(::lstat(narrow.c_str(), &info));
    });
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart)
{
    std::string path;
    if (!NarrowPath(fileName, &path))
        return 0;
    // NarrowPath refuses empty input, so path[0] exists here.
    if (path[0] != '/')
    {
        std::string folder;
        if (!CurrentFolder(&folder))
            return 0;
        path = platform::JoinPath(folder, path);
    }
    const std::wstring full = platform::FromUtf8(Normalise(path));
    const DWORD result = platform::files::CopyToBuffer(full, bufferLength, buffer);
    // filePart is set only when the text was copied, that is when result is below bufferLength. It
    // then points just past the last '/', so "/a/b" gives buffer + 3, or it is nullptr when the
    // path ends in '/'.
    if (filePart != nullptr && result < bufferLength)
    {
        const std::size_t slash = full.rfind(L'/');
        *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
    }
    return result;
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer)
{
    std::string folder;
    if (!CurrentFolder(&folder))
        return 0;
    return platform::files::CopyToBuffer(platform::FromUtf8(folder), bufferLength, buffer);
}

BOOL SetCurrentDirectoryW(LPCWSTR pathName)
{
    return OnPath(pathName, [](const std::string& path) { return Errno(::chdir(path.c_str())); });
}
