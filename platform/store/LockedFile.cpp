/*
 * Gives a store file an exclusive flock-held descriptor and rewrites it so readers see either the
 * old or the new contents. The constructor opens the path, creating it if needed, and locks it. It
 * then checks by device and inode that the path still names the locked file, and retries when
 * another writer renamed a replacement in meanwhile. Read rereads through the held descriptor;
 * Replace writes a hidden temporary beside the file with the same permission bits, syncs it,
 * renames it over the path and syncs the folder. ReadPath reads without any lock. Errors go to the
 * last-error value, with errno kept where callers test it.
 */
#include "platform/store/LockedFile.h"

#include "platform/DebugOutput.h"
#include "platform/PathParts.h"
#include "platform/WinError.h"
#include "platform/files/PathText.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::store
{
namespace
{
// Own files are never opened through a link, and a FIFO in their place must not block us.
constexpr int kOwnFileFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Only emits a debug note about a path that was not opened; no state changes.
void ReportRefused(const std::string& path, const char* why)
{
    OutputDebugStringA((path + ": " + why + "; left alone").c_str());
}

// Opens path (flags added to kOwnFileFlags) when it is a regular file; otherwise empty with the
// last error set and the refusal reported. errno stays ENOENT for a missing file.
UniqueFd OpenRegular(const std::string& path, int flags)
{
    // The 0666 mode matters only with O_CREAT and is trimmed by the umask; O_NOFOLLOW makes a
    // symbolic link at the path fail with ELOOP.
    UniqueFd fd(::open(path.c_str(), flags | kOwnFileFlags, 0666));
    if (!fd)
    {
        // Kept because the report and SetLastErrorFromErrno may change errno, while ReadPath tests
        // errno for ENOENT afterwards.
        const int savedErrno = errno;
        if (savedErrno == ELOOP)
            ReportRefused(path, "is a symbolic link");
        SetLastErrorFromErrno();
        errno = savedErrno;
        return fd;
    }
    struct stat st
    {
    };
    // A directory, device or FIFO opened without blocking is closed again here and refused as
    // access denied.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    {
        ReportRefused(path, "is not a regular file");
        fd.reset();
        SetLastError(ERROR_ACCESS_DENIED);
        errno = EACCES;
    }
    return fd;
}

// Loops because write may take fewer bytes than asked: 100 bytes accepted as 60 then 40 leave an
// empty view. A zero-byte write with data left counts as failure rather than looping forever.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Replaces bytes with everything up to end of file: a 150000-byte file takes reads of 65536, 65536
// and 18928 and a final zero-length read. On error the partial contents stay in bytes.
bool ReadAll(int fd, std::string& bytes)
{
    bytes.clear();
    char chunk[65536];
    for (;;)
    {
        const ssize_t got = ::read(fd, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(chunk, static_cast<size_t>(got));
    }
}

// Flushes the folder entry so the rename survives a crash; failing to open or sync is ignored
// because the replacement already happened.
void SyncFolder(const std::string& folder)
{
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd)
        ::fsync(fd.get());
}
} // namespace

// At most 1000 attempts; a real error, a last error other than ERROR_SUCCESS, stops at once and
// leaves m_fd empty.
LockedFile::LockedFile(const std::string& path) : m_path(path)
{
    // Another writer may rename a new file over the path while we wait; retry on the new one.
    for (int attempt = 0; attempt < 1000 && !m_fd; ++attempt)
    {
        if (!LockCurrentFile() && GetLastError() != ERROR_SUCCESS)
            return;
    }
}

// True with the lock held; false with ERROR_SUCCESS when the file was replaced meanwhile.
bool LockedFile::LockCurrentFile()
{
    // O_CREAT lets the first writer create an empty file, so an absent file can still be locked.
    UniqueFd fd = OpenRegular(m_path, O_RDONLY | O_CREAT);
    if (!fd)
        return false;
    int rc;
    // Waits until any other holder releases the exclusive lock; interrupted waits are retried.
    while ((rc = ::flock(fd.get(), LOCK_EX)) != 0 && errno == EINTR)
    {
    }
    struct stat locked
    {
    };
    struct stat current
    {
    };
    if (rc != 0 || ::fstat(fd.get(), &locked) != 0)
    {
        SetLastErrorFromErrno();
        return false;
    }
    // A different inode or device at the path means a rename replaced the file while we waited, so
    // this lock guards nothing and the constructor retries; a vanished path counts the same.
    if (::lstat(m_path.c_str(), &current) != 0 || current.st_ino != locked.st_ino ||
        current.st_dev != locked.st_dev)
    {
        SetLastError(ERROR_SUCCESS);
        return false;
    }
    m_fd = std::move(fd);
    // Kept so WriteTemporary gives the replacement the same permission bits, including setuid,
    // setgid and sticky.
    m_mode = locked.st_mode & 07777;
    return true;
}

bool LockedFile::Read(std::string& bytes) const
{
    // Seeks to the start because an earlier Read leaves the offset at end of file.
    if (!m_fd || ::lseek(m_fd.get(), 0, SEEK_SET) != 0 || !ReadAll(m_fd.get(), bytes))
    {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool LockedFile::WriteTemporary(std::string_view bytes, std::string& tempPath) const
{
    // The temporary name is built from the file's folder and name; mkostemp replaces the trailing
    // six X characters and creates the file.
    tempPath = JoinPath(ParentFolder(m_path), "." + NamePart(m_path) + ".tmp-XXXXXX");
    UniqueFd fd(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (!fd)
        return false;
    const bool ok = WriteAll(fd.get(), bytes) && ::fchmod(fd.get(), m_mode) == 0 && ::fsync(fd.get()) == 0;
    // Kept across the close so Replace reports the failing write, fchmod or fsync rather than the
    // close.
    const int savedErrno = errno;
    fd.reset();
    errno = savedErrno;
    return ok;
}

bool LockedFile::Replace(std::string_view bytes) const
{
    if (!m_fd)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    std::string tempPath;
    // The lock taken on the old inode does not carry over to the renamed file, which is why
    // LockCurrentFile compares inodes.
    if (!WriteTemporary(bytes, tempPath) || ::rename(tempPath.c_str(), m_path.c_str()) != 0)
    {
        SetLastErrorFromErrno();
        // Removing the temporary may change errno, so the first error is restored for the caller.
        const int savedErrno = errno;
        ::unlink(tempPath.c_str());
        errno = savedErrno;
        return false;
    }
    SyncFolder(ParentFolder(m_path));
    return true;
}

// Reads without the lock; Replace only renames a complete, synced file in, so one whole version is
// seen. A missing file, or a path part that is not a folder, returns true with exists false and
// empty bytes.
bool LockedFile::ReadPath(const std::string& path, std::string& bytes, bool& exists)
{
    bytes.clear();
    exists = false;
    const UniqueFd fd = OpenRegular(path, O_RDONLY);
    if (!fd)
        return errno == ENOENT || errno == ENOTDIR;
    exists = true;
    const bool ok = ReadAll(fd.get(), bytes);
    if (!ok)
        SetLastErrorFromErrno();
    return ok;
}
} // namespace platform::store
