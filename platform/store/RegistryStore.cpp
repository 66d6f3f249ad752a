/*
 * Keeps registry hives as one text file per predefined root key in a per-user state folder. Load
 * reads a hive file without locking and parses it. Update creates the folder, locks and rereads
 * the file, lets a caller-supplied change edit the parsed hive, and rewrites it only when the
 * change reports a modification. Parse problems go to a process-wide warning sink under one mutex,
 * reported once per distinct damaged content per hive. Before an update rewrites a damaged file, a
 * copy of its bytes is kept beside it.
 */
#include "platform/store/RegistryStore.h"
#include "platform/PathParts.h"

#include "platform/ProductName.h"
#include "platform/files/PathText.h"
#include "platform/store/LockedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::store
{
namespace
{
constexpr const char* kHiveNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                      "HKEY_USERS"};
// Must equal the length of kHiveNames; HiveOf and the reported array are sized by it.
constexpr int kHiveCount = 4;

struct WarningState
{
    std::mutex lock;
    RegistryWarningSink sink;
    std::size_t reported[kHiveCount] = {}; // hash of the damaged contents last reported per hive
};

WarningState& Warnings()
{
    static WarningState* state = new WarningState; // used until the very end of the process
    return *state;
}

std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// HOME wins; when it is unset or empty the password entry for the real user id is used, and an
// empty string results when neither is found.
std::string HomeFolder()
{
    std::string home = EnvOrEmpty("HOME");
    if (home.empty())
    {
        if (const passwd* entry = ::getpwuid(::getuid()))
            home = entry->pw_dir;
    }
    return home;
}

// mkdir -p, private to the user: the store holds what the programs keep about the machine.
bool MakeFolders(const std::string& path)
{
    // Creates each prefix in turn: for /a/b/c, first /a, then /a/b, then /a/b/c. The search starts
    // at index 1 so a leading slash does not give an empty prefix. The 0700 mode applies only to
    // folders made here.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}
} // namespace

// Predefined root handles are consecutive values from 0x80000000: 0x80000002 gives index 2,
// HKEY_LOCAL_MACHINE in kHiveNames, and anything outside the four gives -1.
int RegistryStore::HiveOf(HKEY key)
{
    const auto value = reinterpret_cast<ULONG_PTR>(key);
    return value >= 0x80000000u && value < 0x80000000u + kHiveCount ? static_cast<int>(value - 0x80000000u)
                                                                    : -1;
}

// hive must be an index HiveOf accepted, 0 to kHiveCount - 1.
std::string RegistryStore::HivePath(int hive)
{
    return JoinPath(RegistryStoreFolder(), std::string(kHiveNames[hive]) + ".reg");
}

void RegistryStore::SetWarningSink(RegistryWarningSink sink)
{
    WarningState& state = Warnings();
    std::lock_guard<std::mutex> guard(state.lock);
    state.sink = std::move(sink);
}

// The sink runs with the mutex held, so a sink must not call Warn or SetWarningSink itself.
// Without a sink, messages reach stderr only when the DEBUG setting is 1.
void RegistryStore::Warn(const std::string& message)
{
    WarningState& state = Warnings();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.sink)
        state.sink(message);
    else if (ProductSetting("DEBUG") == "1")
        std::fprintf(stderr, "registry: %s\n", message.c_str());
}

// out is reset first so nothing from an earlier hive survives; damaged is true when Parse listed
// any problem.
void RegistryStore::ParseReporting(int hive, std::string_view bytes, RegistryHive& out, bool& damaged)
{
    std::vector<std::string> problems;
    out = RegistryHive();
    out.Parse(bytes, problems);
    damaged = !problems.empty();
    if (!damaged)
        return;
    // Every call re-reads the hive; a damaged file is reported once, not on every call.
    const std::size_t hash = std::hash<std::string_view>()(bytes);
    {
        WarningState& state = Warnings();
        std::lock_guard<std::mutex> guard(state.lock);
        // Check and update happen under the lock so two threads reading the same damage report it
        // once. Warnings are sent after the lock is released because Warn takes it again.
        if (state.reported[hive] == hash)
            return;
        state.reported[hive] = hash;
    }
    for (const std::string& problem : problems)
        Warn(HivePath(hive) + ": " + problem);
}

LONG RegistryStore::Load(int hive, RegistryHive& out)
{
    std::string bytes;
    bool exists = false;
    // A missing file is not an error here: ReadPath returns true with bytes left empty.
    if (!LockedFile::ReadPath(HivePath(hive), bytes, exists))
    {
        Warn(HivePath(hive) + ": cannot be read");
        // Carries what ReadPath set, such as access denied for a path that is not a regular file.
        return static_cast<LONG>(GetLastError());
    }
    bool damaged = false;
    // Load succeeds even when problems were found; damaged is not used here.
    ParseReporting(hive, bytes, out, damaged);
    return ERROR_SUCCESS;
}

LONG RegistryStore::Update(int hive, const Change& change)
{
    // Needed before locking because LockedFile creates the hive file but not its folder.
    if (!MakeFolders(RegistryStoreFolder()))
    {
        SetLastErrorFromErrno();
        return static_cast<LONG>(GetLastError());
    }
    const std::string path = HivePath(hive);
    LockedFile file(path);
    std::string bytes;
    // The lock is held until file is destroyed, so read, change and replace form one step against
    // other updaters.
    if (!file.IsLocked() || !file.Read(bytes))
        return static_cast<LONG>(GetLastError());
    RegistryHive current;
    bool damaged = false;
    ParseReporting(hive, bytes, current, damaged);
    bool changed = false;
    const LONG result = change(current, changed);
    // An unchanged hive is never rewritten, so a change that only reads leaves the file alone.
    if (result != ERROR_SUCCESS || !changed)
        return result;
    if (damaged)
    {
        // The lines that could not be read are dropped by the rewrite; keep them for a person.
        LockedFile copy(path + ".damaged");
        // Keeping the copy is best effort; a failure here does not stop the update.
        if (copy.IsLocked())
            copy.Replace(bytes);
    }
    // The lock on the replaced inode is released when file is destroyed; waiting updaters see the
    // new inode and lock again.
    return file.Replace(current.Serialize()) ? ERROR_SUCCESS : static_cast<LONG>(GetLastError());
}
} // namespace platform::store

namespace platform
{
// Order: the product STATE_DIR setting, then XDG_STATE_HOME, then ~/.local/state. With no setting
// and XDG_STATE_HOME=/x, the folder is /x, then the product name, then registry.
std::string RegistryStoreFolder()
{
    const std::string state = ProductSetting("STATE_DIR");
    if (!state.empty())
        return state + "/registry";
    const std::string xdg = store::EnvOrEmpty("XDG_STATE_HOME");
    if (!xdg.empty())
        return JoinPath(xdg, ProductName() + "/registry");
    return store::HomeFolder() + "/.local/state/" + ProductName() + "/registry";
}

void SetRegistryWarningSink(RegistryWarningSink sink)
{
    store::RegistryStore::SetWarningSink(std::move(sink));
}
} // namespace platform
