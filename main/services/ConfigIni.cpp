/*
 * Reads the main program's settings from an INI file and a few product registry values, falling
 * back to built-in service addresses and a built-in channel when a value is absent. Each INI read
 * goes through ReadText with a fixed buffer per kind of value. The login key is stored
 * base64-encoded in the same file and written back by SetKey.
 */
#include "main/services/ConfigIni.h"

#include "common/base/PathHelper.h"
#include "common/base/StringHelper.h"
#include "common/http/Base64.h"
#include "common/install/RegSettings.h"

#include "platform/Win32.h"

#include <vector>

namespace
{
// Also the buffer for the stored key; a longer value comes back cut to one character less than
// this.
constexpr size_t kUrlChars = 1024;
// The output folder is read whole (a path cut to fit could name another folder that exists).
constexpr size_t kOutDirChars = 4096;
constexpr size_t kMachineIdChars = 256;
// Registry reads are sized in bytes, unlike the INI buffers above, which count characters.
constexpr DWORD kRegReadBytes = 128;
constexpr DWORD kMachineIdReadBytes = 256;

#define PICTAVO_SERVICE_HOST L"http://api.pictavo.com"
constexpr const wchar_t* kDefaultVersionUrl = PICTAVO_SERVICE_HOST L"/Soft/Sys/GetNewVersion";
constexpr const wchar_t* kDefaultStatisticsUrl = PICTAVO_SERVICE_HOST L"/Soft/Sys/InstallationPackage";
constexpr const wchar_t* kDefaultLoginUrl = PICTAVO_SERVICE_HOST L"/Soft/Oauth/Login";
#undef PICTAVO_SERVICE_HOST
constexpr const wchar_t* kDefaultChannel = L"guanwan";
} // namespace

CConfigIni::CConfigIni() : m_strIniPath(GetModuleDir() + L"/config.ini") {}

CConfigIni::CConfigIni(std::wstring iniPath) : m_strIniPath(std::move(iniPath)) {}

std::wstring CConfigIni::ReadText(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                  size_t chars)
{
    // chars must be at least 1, since back() needs one element.
    std::vector<wchar_t> buffer(chars, L'\0');
    GetPrivateProfileStringW(section, key, defaultValue, buffer.data(), static_cast<DWORD>(chars),
                             m_strIniPath.c_str());
    // Forcing the last element to zero keeps the result terminated even when the read filled the
    // whole buffer.
    buffer.back() = L'\0';
    return buffer.data();
}

std::wstring CConfigIni::GetVersionUrl()
{
    return ReadText(L"Config", L"version_url", kDefaultVersionUrl, kUrlChars);
}

std::wstring CConfigIni::GetInstallStatisticsUrl()
{
    return ReadText(L"Config", L"install_statistics_url", kDefaultStatisticsUrl, kUrlChars);
}

std::wstring CConfigIni::GetLoginUrl()
{
    return ReadText(L"Config", L"login_url", kDefaultLoginUrl, kUrlChars);
}

std::wstring CConfigIni::GetOutDir()
{
    // INI section names match without regard to case, so "CONFIG" reads the same section as
    // "Config".
    return ReadText(L"CONFIG", L"out_dir", L"", kOutDirChars);
}

std::wstring CConfigIni::GetKey()
{
    const std::wstring stored = ReadText(L"Config", L"key", L"", kUrlChars);
    // A missing or empty value gives an empty key without calling the decoder.
    if (stored.empty())
        return {};
    const std::string base64 = WideToAnsi(stored);
    // Wide text to ANSI, base64 decode, then the bytes back to wide text: the reverse of SetKey.
    return AnsiToWide(Base64Decode(base64.c_str(), static_cast<int>(base64.size())));
}

void CConfigIni::SetKey(const std::wstring& text)
{
    std::wstring stored;
    // Empty text writes an empty value, which GetKey then returns as an empty key.
    if (!text.empty())
    {
        const std::string ansi = WideToAnsi(text);
        stored = AnsiToWide(
            Base64Encode(reinterpret_cast<const unsigned char*>(ansi.data()), static_cast<int>(ansi.size())));
    }
    WritePrivateProfileStringW(L"Config", L"key", stored.c_str(), m_strIniPath.c_str());
}

std::wstring CConfigIni::GetMachineId()
{
    // The registry value wins; the INI file's MACHINE section is read only when the registry gives
    // nothing.
    const std::wstring id = ReadProductRegValue(L"MachineId", kMachineIdReadBytes);
    if (!id.empty())
        return id;
    return ReadText(L"MACHINE", L"machineId", L"", kMachineIdChars);
}

std::wstring CConfigIni::GetVersionStr()
{
    return ReadProductRegValue(L"version_str", kRegReadBytes);
}

std::wstring CConfigIni::GetChannel()
{
    const std::wstring channel = ReadProductRegValue(L"channel", kRegReadBytes);
    // A missing or empty registry value gives the built-in default channel.
    return channel.empty() ? kDefaultChannel : channel;
}
