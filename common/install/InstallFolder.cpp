/*
 * Decides whether a folder is an install the updater may act on. IsSameFolder compares folders by
 * RealPath, so a link or extra path parts cannot make two names of one folder differ or two
 * folders match. HoldsMainProgram checks the main program with lstat, so a link to it does not
 * count. A folder passes UpdaterAccepts as the folder named by the registry's installDir value, or
 * on its own when it holds the main program and its loaded manifest lists that file.
 */
#include "common/install/InstallFolder.h"

#include "common/base/PathHelper.h"
#include "common/install/InstallManifest.h"
#include "common/install/ProductFiles.h"
#include "common/install/RegSettings.h"

#include "platform/Win32.h"

#include <algorithm>
#include <sys/stat.h>

namespace
{
constexpr DWORD kRegPathBytes = 1024; // installDir as the setup wrote it

bool IsRegularFile(const std::wstring& path)
{
    struct stat st = {};
    // lstat rather than stat, so a symbolic link to a regular file fails S_ISREG.
    return ::lstat(platform::ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

bool IsSameFolder(const std::wstring& path, const std::wstring& folder)
{
    // Resolved once; an empty result, as for a folder that cannot be resolved, makes the
    // comparison false even when path also resolves to empty.
    const std::wstring real = RealPath(folder);
    return !path.empty() && !real.empty() && RealPath(path) == real;
}

bool HoldsMainProgram(const std::wstring& folder)
{
    return IsRegularFile(Join(folder, ProductFiles::kMainProgram));
}

bool IsRegisteredInstall(const std::wstring& folder)
{
    // The record must name this folder and the main program must exist under its real path; no
    // manifest is read here.
    return IsSameFolder(ReadProductRegValue(L"installDir", kRegPathBytes), folder) &&
           PathExists(Join(RealPath(folder), ProductFiles::kMainProgram), 0) == 0;
}

bool IsProductInstall(const std::wstring& folder)
{
    // Working on the real path means the main program and the manifest are read from the folder a
    // link points to.
    const std::wstring real = RealPath(folder);
    if (real.empty() || !HoldsMainProgram(real))
        return false;
    CInstallManifest manifest;
    if (!manifest.Load(real))
        return false;
    const std::vector<std::wstring>& files = manifest.Files();
    return std::find(files.begin(), files.end(), ProductFiles::kMainProgram) != files.end();
}

bool UpdaterAccepts(const std::wstring& folder)
{
    // The registered check runs first, so the manifest is read only for a folder the record does
    // not name.
    return IsRegisteredInstall(folder) || IsProductInstall(folder);
}
