/*
 * Finds and removes what dead processes of this program left behind: hidden outputs whose names
 * carry a process id, and per-process ImageMagick temporary folders named with the prefix and the
 * process id. An entry is removed only when its id parses, kill(pid, 0) reports no such process,
 * and lstat shows an entry of the effective user of the expected kind. MagickTemporaryFolder makes
 * and caches this process's folder once, and RemoveMagickTemporaryFolder removes it only when it
 * is empty.
 */
#include "main/convert/MagickLeftovers.h"

#include "common/base/PathHelper.h"
#include "common/base/StringHelper.h"
#include "common/install/ProductFiles.h"

#include "platform/Win32.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The process id follows the prefix directly, and RemoveDeadMagickFolders reads it back by
// stripping this prefix.
const std::string kMagickFolderPrefix = WideToAnsi(ProductFiles::kMagickTempFolderPrefix);

// A process id in decimal; 0 when the text is none (0 itself would name our process group).
pid_t ParsePid(const std::string& digits)
{
    // The length cap also keeps strtoul from overflowing on long digit runs.
    if (digits.empty() || digits.size() > 10)
        return 0;
    const unsigned long value = std::strtoul(digits.c_str(), nullptr, 10);
    // Values above INT_MAX such as "4294967295" give 0, which IsDeadProcess counts as alive.
    return value == 0 || value > INT_MAX ? 0 : static_cast<pid_t>(value);
}

// Gone for certain: no such process. Our own id counts as alive, and so does a process of
// another user (EPERM).
bool IsDeadProcess(pid_t pid)
{
    // Rejecting pid <= 0 keeps kill from targeting a process group or every process.
    return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Only entries of our own of the given kind; a link is never followed.
bool IsOwn(const std::string& path, bool directory)
{
    struct stat st = {};
    // lstat checks a link itself, so a link never passes the S_ISDIR or S_ISREG test.
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid())
        return false;
    return directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

std::vector<std::string> EntryNames(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives no names, so nothing is removed.
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (const dirent* entry = ::readdir(dir))
            names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

std::string TempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // A zero length means failure, and a length above MAX_PATH means the buffer was too small;
    // both give an empty result, which callers treat as having no temp folder.
    return length == 0 || length > MAX_PATH ? std::string() : WideToAnsi(buffer);
}
} // namespace

std::string HiddenOutputName(const std::string& name, unsigned number, const std::string& extension)
{
    // For example, ("photo", 3, "png") in process 4242 gives ".~photo.4242-3.png".
    return ".~" + name + "." + std::to_string(::getpid()) + "-" + std::to_string(number) +
           (extension.empty() ? "" : "." + extension);
}

void RemoveDeadHiddenOutputs(const std::string& folder)
{
    // Group 1 is the process id. Because ".+" backtracks, the id is taken from the last
    // ".digits-digits" run.
    static const std::regex hidden(R"(^\.~.+\.([0-9]+)-[0-9]+(\.[a-z0-9]+)?$)");
    for (const std::string& name : EntryNames(folder))
    {
        std::smatch match;
        if (!std::regex_match(name, match, hidden) || !IsDeadProcess(ParsePid(match[1].str())))
            continue;
        const std::string path = Join(folder, name);
        if (IsOwn(path, false))
            ::unlink(path.c_str());
    }
}

std::string MagickTemporaryFolder()
{
    // The lambda runs once per process. Its result, including an empty result on failure, is kept
    // for the process's lifetime.
    static const std::string folder = [] {
        const std::string temp = TempFolder();
        if (temp.empty())
            return std::string();
        const std::string path = temp + kMagickFolderPrefix + std::to_string(::getpid());
        // A folder that already exists is accepted only if IsOwn confirms it is a directory of
        // this user.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return std::string();
        return IsOwn(path, true) ? path : std::string();
    }();
    return folder;
}

void RemoveMagickTemporaryFolder()
{
    const std::string folder = MagickTemporaryFolder();
    // rmdir fails on a folder that is not empty; the files inside are left for a later start's
    // RemoveDeadMagickFolders.
    if (!folder.empty())
        ::rmdir(folder.c_str());
}

void RemoveDeadMagickFolders()
{
    const std::string temp = TempFolder();
    if (temp.empty())
        return;
    const std::string prefix = kMagickFolderPrefix;
    for (const std::string& name : EntryNames(temp))
    {
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        // An empty suffix passes the digit test, but ParsePid turns it into 0, which counts as
        // alive.
        if (digits.find_first_not_of("0123456789") != std::string::npos || !IsDeadProcess(ParsePid(digits)))
            continue;
        const std::string path = temp + name;
        std::error_code ignored;
        // Errors from remove_all go to ignored instead of throwing.
        if (IsOwn(path, true))
            std::filesystem::remove_all(path, ignored);
    }
}
