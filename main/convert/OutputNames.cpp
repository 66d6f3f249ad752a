#include "main/convert/OutputNames.h"

#include "common/base/PathHelper.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// More copies of one name than anyone keeps in a folder; past it the conversion fails.
constexpr int kMostNumberedNames = 9999;

enum class Move
{
    Done,
    Taken,       // the name exists: try the next one
    Unsupported, // the file system lacks this way of moving
    Failed,
};

Move Classify(int result)
{
    if (result == 0)
        return Move::Done;
    if (errno == EEXIST)
        return Move::Taken;
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM)
        return Move::Unsupported;
    return Move::Failed;
}

// A rename that fails when the target exists (local file systems).
Move RenameNoReplace(const std::string& from, const std::string& to)
{
    return Classify(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
}

// Network file systems: a hard link fails on an existing name just as atomically.
Move LinkThenUnlink(const std::string& from, const std::string& to)
{
    const Move move = Classify(::link(from.c_str(), to.c_str()));
    if (move == Move::Done)
        ::unlink(from.c_str());
    return move;
}

// File systems without either: the name is claimed by creating it exclusively, then the
// output is renamed over that claim, which is ours.
Move ClaimThenRename(const std::string& from, const std::string& to)
{
    platform::UniqueFd claim(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!claim)
        return errno == EEXIST ? Move::Taken : Move::Failed;
    claim.reset();
    if (::rename(from.c_str(), to.c_str()) == 0)
        return Move::Done;
    const int saved = errno;
    ::unlink(to.c_str());
    errno = saved;
    return Move::Failed;
}

Move MoveOnce(const std::string& from, const std::string& to)
{
    Move move = RenameNoReplace(from, to);
    if (move == Move::Unsupported)
        move = LinkThenUnlink(from, to);
    if (move == Move::Unsupported)
        move = ClaimThenRename(from, to);
    return move;
}

bool IsSameFile(const std::string& path, const WrittenFile& file)
{
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == file.device &&
           st.st_ino == file.inode && st.st_size == file.size && st.st_mtim.tv_sec == file.modified.tv_sec &&
           st.st_mtim.tv_nsec == file.modified.tv_nsec;
}

bool IsNumberedFormOf(const std::string& path, const std::string& finalPath)
{
    for (int n = 1; n <= kMostNumberedNames; ++n)
    {
        if (NumberedName(finalPath, n) == path)
            return true;
    }
    return false;
}

// The output takes the place of the earlier file by an atomic exchange of the two names; the
// file it displaced is then checked once more, so a file that took the name since the check
// goes back instead of being removed. File systems without the exchange keep every file.
bool ReplaceEarlier(const std::string& tempPath, const WrittenFile& earlier)
{
    if (!IsSameFile(earlier.path, earlier) ||
        ::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, earlier.path.c_str(), RENAME_EXCHANGE) != 0)
        return false;
    if (IsSameFile(tempPath, earlier))
    {
        ::unlink(tempPath.c_str());
        return true;
    }
    // A file that took the name since the check goes back to it; when the names cannot go back
    // (one of them was moved meanwhile), our output stays in place and the other file goes to
    // the first free name, never left under a temporary name that leftovers are cleaned from.
    if (::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, earlier.path.c_str(), RENAME_EXCHANGE) == 0)
        return false;
    std::string kept;
    (void)MoveToFreeName(tempPath, earlier.path, kept);
    return true;
}

// A file name split at its last dot; a stem of dots alone (".png", "..png") is no stem.
template <typename Text> struct NameParts
{
    explicit NameParts(const Text& path)
    {
        const Text name = BaseName(path);
        folder = path.substr(0, path.size() - name.size());
        const size_t dot = name.rfind('.');
        stem = dot == Text::npos ? name : name.substr(0, dot);
        extension = dot == Text::npos ? Text() : name.substr(dot + 1);
        noStem = stem.find_first_not_of('.') == Text::npos;
    }
    Text folder;
    Text stem;
    Text extension;
    bool noStem = false;
};
} // namespace

bool DescribeWritten(int fd, WrittenFile& file)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return false;
    file.device = st.st_dev;
    file.inode = st.st_ino;
    file.size = st.st_size;
    file.modified = st.st_mtim;
    return true;
}

std::wstring OutputStem(const std::wstring& inputPath)
{
    const NameParts<std::wstring> parts(inputPath);
    return parts.noStem && !parts.extension.empty() ? parts.extension : parts.stem;
}

std::string VisibleOutputPath(const std::string& path)
{
    const NameParts<std::string> parts(path);
    if (!parts.noStem || parts.extension.empty())
        return path;
    return parts.folder + parts.extension + "." + parts.extension;
}

std::string NumberedName(const std::string& path, int n)
{
    if (n <= 1)
        return path;
    // The number goes before the extension, after the whole name when it has none.
    const size_t cut = path.size() - BaseName(path).size() + Stem(path).size();
    return path.substr(0, cut) + " (" + std::to_string(n) + ")" + path.substr(cut);
}

bool MoveToFreeName(const std::string& tempPath, const std::string& finalPath, std::string& written,
                    const WrittenFile* earlier)
{
    if (earlier != nullptr && !earlier->path.empty() && IsNumberedFormOf(earlier->path, finalPath) &&
        ReplaceEarlier(tempPath, *earlier))
    {
        written = earlier->path;
        return true;
    }
    for (int n = 1; n <= kMostNumberedNames; ++n)
    {
        const std::string candidate = NumberedName(finalPath, n);
        const Move move = MoveOnce(tempPath, candidate);
        if (move == Move::Done)
        {
            written = candidate;
            return true;
        }
        if (move != Move::Taken)
            return false;
    }
    errno = EEXIST;
    return false;
}
