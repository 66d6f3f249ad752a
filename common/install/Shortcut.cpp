/*
 * Locates and creates the product's desktop and menu entries. SpecialFolder resolves a CSIDL
 * folder to a path; MenuFolder is the product's folder under the common Start menu, and
 * ShortcutPath and UninstallShortcutPath build entry paths there or on the desktop. CreateShortcut
 * turns a ShortcutInfo into entries written through platform::WriteDesktopEntry: a desktop entry
 * is also marked trusted, while menu entries go into a created menu folder, with a second
 * uninstall entry when an uninstall target is given.
 */
#include "common/install/Shortcut.h"

#include "common/base/Log.h"
#include "common/base/PathHelper.h"
#include "common/install/ProductFiles.h"

#include "platform/DesktopEntry.h"
#include "platform/Shell.h"

namespace
{
// Put before the product name to name the uninstall entry.
constexpr const wchar_t* kUninstallPrefix = L"卸载 ";

// Returns empty when the folder cannot be located or has no file-system path; with create set,
// CSIDL_FLAG_CREATE asks the shell to make it.
std::wstring SpecialFolder(int csidl, bool create)
{
    PIDLIST_ABSOLUTE list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, create ? (csidl | CSIDL_FLAG_CREATE) : csidl, &list)))
        return {};
    wchar_t path[MAX_PATH] = {};
    const BOOL found = SHGetPathFromIDListW(list, path);
    // The ID list is freed whether or not a path was found.
    ILFree(list);
    return found ? std::wstring(path) : std::wstring();
}

bool IsMenu(int csidl)
{
    // Both the per-user and the common Start menu count as menu, though MenuFolder only ever uses
    // the common one.
    return csidl == CSIDL_COMMON_STARTMENU || csidl == CSIDL_STARTMENU;
}

platform::DesktopEntry EntryOf(const ShortcutInfo& info, const wchar_t* name, const wchar_t* target)
{
    platform::DesktopEntry entry;
    entry.name = name;
    entry.program = target;
    entry.workingDir = info.workingFolder;
    entry.comment = info.description;
    // The icon is set only when its path is non-empty and PathExists returns 0 for it; otherwise
    // the entry has no icon.
    if (info.iconPath[0] != 0 && PathExists(info.iconPath, 0) == 0)
        entry.icon = info.iconPath;
    return entry;
}
} // namespace

std::wstring MenuFolder(const std::wstring& name)
{
    const std::wstring applications = SpecialFolder(CSIDL_COMMON_STARTMENU, false);
    return applications.empty() ? std::wstring() : Join(applications, name);
}

std::wstring ShortcutPath(const std::wstring& name, int csidl)
{
    if (csidl == CSIDL_DESKTOP)
    {
        const std::wstring desktop = SpecialFolder(CSIDL_DESKTOP, false);
        return desktop.empty() ? std::wstring() : Join(desktop, ProductFiles::ShortcutFileName(name));
    }
    if (IsMenu(csidl))
    {
        const std::wstring folder = MenuFolder(name);
        return folder.empty() ? std::wstring() : Join(folder, ProductFiles::ShortcutFileName(name));
    }
    // Any folder other than the desktop and the two Start menus gives an empty path.
    return {};
}

std::wstring UninstallShortcutPath(const std::wstring& name)
{
    const std::wstring folder = MenuFolder(name);
    return folder.empty() ? std::wstring()
                          : Join(folder, ProductFiles::ShortcutFileName(kUninstallPrefix + name));
}

bool CreateShortcut(const ShortcutInfo& info, int csidl)
{
    const std::wstring name = info.name;
    // Both a name and a target are required before any folder is looked up.
    if (name.empty() || info.target[0] == 0)
        return false;
    if (csidl == CSIDL_DESKTOP)
    {
        const std::wstring desktop = SpecialFolder(CSIDL_DESKTOP, false);
        // A missing desktop folder is not created; the entry is skipped and logged.
        if (desktop.empty() || !IsDirectory(desktop))
        {
            LOG_INFO(L"CreateShortcut", L"no desktop folder [%s], no desktop entry", desktop.c_str());
            return false;
        }
        const std::wstring path = ShortcutPath(name, csidl);
        if (!platform::WriteDesktopEntry(path, EntryOf(info, info.name, info.target), true))
            return false;
        // The result of marking the entry trusted is not checked; the entry counts as made once
        // written.
        platform::MarkDesktopEntryTrusted(path);
        return true;
    }
    if (!IsMenu(csidl))
    {
        LOG_INFO(L"CreateShortcut", L"folder %d does not exist here, skipped", csidl);
        return false;
    }
    // The common Start menu is created if needed, then the product folder inside it, before any
    // entry is written.
    if (SpecialFolder(CSIDL_COMMON_STARTMENU, true).empty() || !CreateDirectoryTree(MenuFolder(name)))
        return false;
    bool result =
        platform::WriteDesktopEntry(ShortcutPath(name, csidl), EntryOf(info, info.name, info.target), false);
    // The uninstall entry shares the working folder, icon and description, with its own name and
    // target.
    if (info.uninstallTarget[0] != 0)
    {
        const std::wstring uninstallName = kUninstallPrefix + name;
        result = platform::WriteDesktopEntry(
            UninstallShortcutPath(name), EntryOf(info, uninstallName.c_str(), info.uninstallTarget), false);
    }
    return result;
}
