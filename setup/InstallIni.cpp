/*
 * Reads the installer's CONFIG settings from install.ini in the current working folder, falling
 * back to defaults, and supplies fixed publisher strings and the setup window title.
 */
#include "setup/InstallIni.h"

#include "common/base/PathHelper.h"
#include "common/base/StringHelper.h"
#include "common/dialog/SingleInstance.h"
#include "common/install/ProductFiles.h"
#include "common/install/RegSettings.h"
#include "common/install/SystemHelpers.h"

#include "platform/Win32.h"

#include <algorithm>

// Read by ReadInstallChannel; it stays empty unless assigned before that runs.
std::wstring g_strParentName;

namespace
{
constexpr DWORD kValueChars = 128;

std::wstring ReadValue(const wchar_t* key, const wchar_t* defaultValue)
{
    // Values longer than 127 characters are cut to fit the buffer, which stays terminated.
    wchar_t buffer[kValueChars] = {};
    GetPrivateProfileStringW(L"CONFIG", key, defaultValue, buffer, kValueChars, InstallIniPath().c_str());
    return buffer;
}
} // namespace

std::wstring BesideSetup(const std::wstring& name)
{
    wchar_t folder[MAX_PATH] = {};
    // Uses the current working folder, not the executable's folder, so setup has to run with its
    // own folder current.
    GetCurrentDirectoryW(MAX_PATH, folder);
    return Join(folder, name);
}

std::wstring InstallIniPath()
{
    return BesideSetup(L"install.ini");
}

std::wstring ReadInstallAppName()
{
    const std::wstring name = ReadValue(L"appname", kDefaultAppName);
    // A name that fails IsPlainName falls back to the default, since it becomes shortcut, firewall
    // and uninstall display names.
    return IsPlainName(name) ? name : kDefaultAppName;
}

std::wstring ReadInstallVersion()
{
    return ReadValue(L"version_str", L"1.0.0.0");
}

std::wstring ReadInstallChannel()
{
    std::wstring channel = ReadValue(L"channel", L"");
    if (channel.empty())
    {
        // With no configured channel, the part after the first underscore of the parent name is
        // used: setup_abc gives abc. No underscore falls to the fixed default.
        const std::size_t underscore = g_strParentName.find(L'_');
        if (underscore != std::wstring::npos)
            channel = g_strParentName.substr(underscore + 1);
    }
    return channel.empty() ? L"guanwan" : channel;
}

std::wstring GetSetupTitle()
{
    return ProgramWindowTitle(PictavoProgram::SETUP, ReadInstallAppName());
}

std::wstring GetPublisherName()
{
    return L"Pictavo 开发组";
}

std::wstring GetPublisherUrl()
{
    return L"http://www.pictavo.com";
}

std::wstring ParentNameOf(const std::wstring& imagePath)
{
    return ProductFiles::WithoutProgramSuffix(BaseName(imagePath));
}
