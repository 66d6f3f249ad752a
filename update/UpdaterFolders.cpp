#include "update/UpdaterFolders.h"

#include "common/base/PathHelper.h"
#include "common/base/StringHelper.h"
#include "common/install/ProductFiles.h"

#include "platform/Win32.h"

bool IsOwnTemporaryCopy(const std::wstring& folder)
{
    wchar_t temp[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::wstring own = RealPath(std::wstring(temp) + ProductFiles::kUpdaterTempFolder);
    return !own.empty() && RealPath(folder) == own;
}
