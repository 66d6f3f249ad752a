/*
 * Decides whether a folder is the updater's own temporary copy by comparing real paths. When the
 * running updater's folder is that copy, it hands the folder to a self-delete script; any other
 * folder is only logged.
 */
#include "update/UpdaterFolders.h"

#include "common/base/Log.h"
#include "common/base/PathHelper.h"
#include "common/base/StringHelper.h"
#include "common/install/ProductFiles.h"
#include "common/install/SelfDeleteScript.h"

#include "platform/Win32.h"

bool IsOwnTemporaryCopy(const std::wstring& folder)
{
    wchar_t temp[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    // A length of 0 is a failure, and a length of MAX_PATH or more means the buffer was too small;
    // in either case no folder counts as the copy.
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::wstring own = RealPath(std::wstring(temp) + ProductFiles::kUpdaterTempFolder);
    // An empty real path for the copy matches nothing, even a folder whose real path also comes
    // back empty.
    return !own.empty() && RealPath(folder) == own;
}

void RemoveOwnTemporaryCopy()
{
    const std::wstring folder = GetModuleDir();
    if (!IsOwnTemporaryCopy(folder))
    {
        LOG_INFO(L"RemoveOwnTemporaryCopy", L"[%s] is not the updater's own temporary copy, nothing removed",
                 folder.c_str());
        return;
    }
    // Only the script is written and started here; a failure to start it is logged and the folder
    // stays.
    if (!WriteSelfDeleteBatch(ProductFiles::UpdaterSelfDeleteScriptName(), folder))
        LOG_ERROR(L"RemoveOwnTemporaryCopy", L"the script removing [%s] could not be started",
                  folder.c_str());
}
