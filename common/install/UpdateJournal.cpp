/*
 * Applies an update package to an install folder so that a kill at any point leaves either the old
 * or the new version. The journal lists each file step, the new folders, the version texts and a
 * state, and WriteState replaces it whole through a renamed temporary. Callers run Begin (state
 * apply), ApplyFile for each step, Commit, RecordVersion and Finish; Recover, at a later start,
 * loads the journal and rolls back from apply or forward from commit. CApplyLock and
 * IsUpdateApplying share one named mutex per real install path, so only one process changes a
 * folder at a time.
 */
#include "common/install/UpdateJournal.h"

#include "common/base/Log.h"
#include "common/base/PathHelper.h"
#include "common/base/StringHelper.h"
#include "common/install/InstallFolder.h"
#include "common/install/OwnFile.h"
#include "common/install/ProductFiles.h"
#include "common/install/RegSettings.h"

#include "platform/UniqueFd.h"
#include "platform/Win32.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// First line of every journal; Load refuses any other.
constexpr const char kMagic[] = "pictavo-update 1";
// A journal names each file of one package once (at most some tens of thousands).
constexpr std::size_t kMaxJournalBytes = 64 * 1024 * 1024;
// apply holds until every file is in place, commit after that.
constexpr const char kStateApply[] = "apply";
constexpr const char kStateCommit[] = "commit";
constexpr const wchar_t kApplyMutex[] = L"PictavoUpdateApplying";

// A journal line holds one path; names may hold any byte but "/" and NUL.
std::string Escape(const std::string& text)
{
    // Only '%', newline and carriage return are encoded, so each value stays on one line: "a%b"
    // becomes "a%25b".
    std::string out;
    for (const char c : text)
    {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size())
        {
            // The two hex digits after '%' give one byte: "%0A" turns back into a newline.
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

bool PathPresent(const std::string& path)
{
    struct stat info = {};
    // lstat, so a dangling link still counts as present.
    return ::lstat(path.c_str(), &info) == 0;
}

void MakeParents(const std::string& path)
{
    std::error_code ec;
    // Errors are ignored here; a missing parent shows up as the link or rename that follows
    // failing.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
}

void SyncFolder(const std::string& folder)
{
    // Syncing the folder makes a rename inside it survive a crash.
    const platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd)
        ::fsync(fd.get());
}

// Journal paths stay below the install folder: relative, without "." or ".." parts.
bool IsInsidePath(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return false;
    // Each component must be a plain name: "a/./b" and "a/../b" are refused, and a trailing slash
    // yields an empty last part, refused as well.
    for (const auto& part : std::filesystem::path(path))
    {
        if (part == "." || part == ".." || part.empty())
            return false;
    }
    return true;
}

void RemoveTree(const std::string& path)
{
    std::error_code ec;
    // The error code keeps remove_all from throwing; a failure just leaves part of the tree.
    std::filesystem::remove_all(path, ec);
}
} // namespace

// Paths are kept narrow, and the package folder is built under the install folder path.
CUpdateJournal::CUpdateJournal(const std::wstring& installDir)
    : m_installDir(WideToAnsi(installDir)),
      m_packageDir(Join(m_installDir, WideToAnsi(ProductFiles::kPackageFolder)))
{
}

bool CUpdateJournal::Exists() const
{
    return PathPresent(JournalPath());
}

bool CUpdateJournal::Begin(const std::vector<FileStep>& files, const std::vector<std::string>& newFolders,
                           const std::wstring& version, const std::wstring& versionStr)
{
    // The steps stay in memory so RollBack can run in this process without reloading the journal.
    m_files = files;
    m_newFolders = newFolders;
    m_version = version;
    m_versionStr = versionStr;
    return WriteState(kStateApply);
}

bool CUpdateJournal::ApplyFile(const FileStep& step)
{
    const std::string target = Join(m_installDir, step.path);
    // The backup is a second name of the installed file, and the new file replaces it in one
    // rename: at no point is the file missing, so Pictavo can always start to recover.
    if (step.existed)
    {
        // An old backup of the same path is removed first, since link fails when its new name
        // exists.
        const std::string backup = Join(BackupDir(), step.path);
        MakeParents(backup);
        ::unlink(backup.c_str());
        if (::link(target.c_str(), backup.c_str()) != 0)
            return false;
        Checkpoint();
    }
    MakeParents(target);
    const std::string staged = Join(StagingDir(), step.path);
    // rename replaces the target in one step; for a new file its parent folders were created just
    // before.
    if (::rename(staged.c_str(), target.c_str()) != 0)
        return false;
    Checkpoint();
    return true;
}

bool CUpdateJournal::Commit()
{
    return WriteState(kStateCommit);
}

void CUpdateJournal::RecordVersion() const
{
    // The product key is the registered install's record: an update of a copy, or of an install
    // whose record was lost, lives only in that folder's own config.ini.
    if (!IsRegisteredInstall(AnsiToWide(m_installDir)))
    {
        LOG_INFO(L"CUpdateJournal::RecordVersion",
                 L"[%s] is not the registered install; its record is left as it is",
                 AnsiToWide(m_installDir).c_str());
        return;
    }
    // When the product key cannot be opened the version is left unrecorded and nothing fails.
    CRegSettings reg(HKEY_LOCAL_MACHINE, kProductRegKey, false, true);
    if (!reg.IsOpen())
        return;
    // An empty version text, as from a journal without one, leaves the value already there.
    if (!m_version.empty())
        reg.SetValue(L"version", m_version.c_str());
    Checkpoint();
    if (!m_versionStr.empty())
        reg.SetValue(L"version_str", m_versionStr.c_str());
    Checkpoint();
}

void CUpdateJournal::Finish()
{
    ::unlink(JournalPath().c_str());
    Checkpoint();
    RemoveTree(StagingDir());
    Checkpoint();
    RemoveTree(BackupDir());
}

bool CUpdateJournal::RollBack()
{
    // Steps are undone in the reverse order of the list.
    bool whole = true;
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it)
    {
        const std::string target = Join(m_installDir, it->path);
        // A replaced file comes back from its backup by rename, and a missing backup means it was
        // never moved; a new file is unlinked only once its staged copy is gone, that is, after it
        // was renamed in.
        if (it->existed)
        {
            const std::string backup = Join(BackupDir(), it->path);
            if (PathPresent(backup) && ::rename(backup.c_str(), target.c_str()) != 0)
                whole = false;
        }
        else if (!PathPresent(Join(StagingDir(), it->path)) && PathPresent(target) &&
                 ::unlink(target.c_str()) != 0)
            whole = false;
    }
    for (auto it = m_newFolders.rbegin(); it != m_newFolders.rend(); ++it)
        ::rmdir(Join(m_installDir, *it).c_str());
    // Cleanup runs only when every file went back; otherwise the journal stays for another
    // attempt.
    if (whole)
        Finish();
    return whole;
}

CUpdateJournal::Outcome CUpdateJournal::Recover()
{
    if (!Exists())
        return Outcome::None;
    if (!Load())
        return Outcome::Failed;
    // Before commit the old version is restored; from commit on the update is completed by
    // recording the version and cleaning up.
    if (m_state == kStateApply)
        return RollBack() ? Outcome::RolledBack : Outcome::Failed;
    RecordVersion();
    Finish();
    return Outcome::RolledForward;
}

CUpdateJournal::Outcome CUpdateJournal::RecoverAndLog(const wchar_t* caller)
{
    const Outcome outcome = Recover();
    if (outcome != Outcome::None)
        LOG_INFO(caller, L"an update cut off earlier was %s",
                 outcome == Outcome::RolledBack      ? L"undone"
                 : outcome == Outcome::RolledForward ? L"finished"
                                                     : L"not recoverable");
    return outcome;
}

void CUpdateJournal::Checkpoint()
{
    // The variables are read once per process, and passed counts every checkpoint since start,
    // across all journals.
    static const auto point = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::atol(value) : 0L;
    };
    static const long killAt = point("PICTAVO_TEST_KILL_AT");
    static const long stopAt = point("PICTAVO_TEST_STOP_AT");
    static std::atomic<long> passed{0};
    // With PICTAVO_TEST_KILL_AT=3 the third checkpoint of the process kills it.
    const long step = ++passed;
    if (killAt > 0 && step == killAt)
        ::raise(SIGKILL);
    if (stopAt > 0 && step == stopAt)
        ::raise(SIGSTOP);
}

bool CUpdateJournal::Load()
{
    // Read at every start: a FIFO or a link in its place must neither block nor lead elsewhere.
    std::string bytes;
    if (!ReadOwnFile(JournalPath(), kMaxJournalBytes, bytes))
        return false;
    std::istringstream in(bytes);
    std::string line;
    if (!std::getline(in, line) || line != kMagic)
        return false;
    // Earlier lists and state are cleared before reading.
    m_files.clear();
    m_newFolders.clear();
    m_state.clear();
    while (std::getline(in, line))
    {
        // A line without a space is a key with an empty value.
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value =
            blank == std::string::npos ? std::string() : Unescape(line.substr(blank + 1));
        // A file value is the flag digit, a space and the path: "1 bin/app" gives path "bin/app"
        // with existed true.
        if (key == "state")
            m_state = value;
        else if (key == "version")
            m_version = AnsiToWide(value);
        else if (key == "version_str")
            m_versionStr = AnsiToWide(value);
        else if (key == "folder")
            m_newFolders.push_back(value);
        else if (key == "file" && value.size() > 2)
            m_files.push_back({value.substr(2), value[0] == '1'});
    }
    // One path leaving the install folder refuses the whole journal, so Recover reports Failed
    // without touching any file.
    for (const FileStep& step : m_files)
    {
        if (!IsInsidePath(step.path))
            return false;
    }
    for (const std::string& folder : m_newFolders)
    {
        if (!IsInsidePath(folder))
            return false;
    }
    // Any other state, or none at all, is refused.
    return m_state == kStateApply || m_state == kStateCommit;
}

// The whole journal is written beside the old one and renamed over it: a kill leaves either.
bool CUpdateJournal::WriteState(const char* state)
{
    // Versions and paths are escaped, so a newline in them cannot start a new journal line.
    std::ostringstream text;
    text << kMagic << "\nstate " << state << "\nversion " << Escape(WideToAnsi(m_version)) << "\nversion_str "
         << Escape(WideToAnsi(m_versionStr)) << "\n";
    for (const std::string& folder : m_newFolders)
        text << "folder " << Escape(folder) << "\n";
    for (const FileStep& step : m_files)
        text << "file " << (step.existed ? '1' : '0') << ' ' << Escape(step.path) << "\n";
    const std::string body = text.str();
    const std::string temp = JournalPath() + ".new";
    ::unlink(temp.c_str());
    // After removing the leftover, O_EXCL with O_NOFOLLOW means a link at the temporary name is
    // never followed; 0600 keeps the journal to its owner.
    platform::UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd)
        return false;
    // Data is synced before the rename, so after a crash the journal is never empty or partial.
    const bool written = ::write(fd.get(), body.data(), body.size()) == static_cast<ssize_t>(body.size()) &&
                         ::fsync(fd.get()) == 0;
    fd.reset();
    if (!written || ::rename(temp.c_str(), JournalPath().c_str()) != 0)
    {
        ::unlink(temp.c_str());
        return false;
    }
    // The folder is synced so the rename itself survives a crash, and only then does the state in
    // memory change.
    SyncFolder(m_packageDir);
    m_state = state;
    Checkpoint();
    return true;
}

namespace
{
// One lock file per install folder; the platform turns any name into a safe file name.
std::wstring ApplyMutexName(const std::wstring& installDir)
{
    const std::wstring real = RealPath(installDir);
    // Falls back to the given path when it cannot be resolved.
    return std::wstring(kApplyMutex) + L"-" + (real.empty() ? installDir : real);
}
} // namespace

bool IsUpdateApplying(const std::wstring& installDir)
{
    ::SetLastError(ERROR_SUCCESS);
    // Creating the mutex without owning it only probes: ERROR_ALREADY_EXISTS means some holder has
    // it open, and this handle closes on return.
    const platform::UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, ApplyMutexName(installDir).c_str()));
    return ::GetLastError() == ERROR_ALREADY_EXISTS;
}

CApplyLock::CApplyLock(const std::wstring& installDir)
    : m_installDir(installDir), m_name(ApplyMutexName(installDir))
{
    Take();
}

bool CApplyLock::Take()
{
    ::SetLastError(ERROR_SUCCESS);
    m_hMutex.reset(::CreateMutexW(nullptr, TRUE, m_name.c_str()));
    // Held only when this call created the mutex; opening an existing one means another holder, so
    // the handle is dropped.
    m_held = m_hMutex && ::GetLastError() != ERROR_ALREADY_EXISTS;
    if (!m_held)
        m_hMutex.reset();
    return m_held;
}

bool CApplyLock::WaitHeld(unsigned timeoutMs)
{
    constexpr unsigned kRetryMs = 100;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Retries every 100 ms until the deadline; Take runs at least once even with a zero timeout.
    while (!m_held && !Take() && std::chrono::steady_clock::now() < end)
        ::Sleep(kRetryMs);
    return m_held;
}

bool CApplyLock::WaitAndRecover(unsigned timeoutMs, const wchar_t* caller)
{
    if (!m_held)
    {
        LOG_INFO(caller, L"an update is being applied to [%s]; waiting", m_installDir.c_str());
        if (!WaitHeld(timeoutMs))
        {
            LOG_ERROR(caller, L"the update being applied to [%s] did not end in time", m_installDir.c_str());
            return false;
        }
    }
    // Recovery runs while the lock is held, so no apply can start over it.
    CUpdateJournal(m_installDir).RecoverAndLog(caller);
    return true;
}
