/*
 * Builds and sends the uninstall statistics. The base URL is read from the install folder's config
 * file, falling back to a built-in default. The JSON body holds the machine id, the uninstall
 * type, and the version and channel fields. SendUninstallStatistics posts that body through the
 * HTTP manager's single instance to a URL built from the base and the same version fields.
 */
#include "uninst/UninstStatistics.h"

#include "common/base/PathHelper.h"
#include "common/base/StringHelper.h"
#include "common/http/HttpMgr.h"
#include "common/http/StatisticsRequest.h"
#include "common/install/ProductFiles.h"

#include "platform/Win32.h"

#include <json/json.h>

namespace
{
constexpr DWORD kUrlChars = 1024;
constexpr const wchar_t* kDefaultStatisticsUrl = L"http://api.pictavo.com/Soft/Sys/Uninstall";
constexpr int kUninstallType = 2;
} // namespace

std::wstring UninstallStatisticsBaseUrl(const std::wstring& installDir)
{
    wchar_t buffer[kUrlChars] = {};
    const std::wstring ini = Join(installDir, ProductFiles::kConfigFile);
    // A missing file or key yields the default; a longer value is cut to 1023 characters plus the
    // terminator.
    GetPrivateProfileStringW(L"Config", L"uninstall_statistics_url", kDefaultStatisticsUrl, buffer, kUrlChars,
                             ini.c_str());
    return buffer;
}

std::string UninstallStatisticsJson(const std::wstring& versionId, const std::wstring& version,
                                    const std::wstring& channel, const std::wstring& machineId)
{
    Json::Value root(Json::objectValue);
    root["machineid"] = WideToAnsi(machineId);
    root["ins_type"] = kUninstallType;
    root["versionid"] = WideToAnsi(versionId);
    root["version"] = WideToAnsi(version);
    root["channel"] = WideToAnsi(channel);
    Json::StreamWriterBuilder builder;
    // No indentation makes the JSON one line, which the appended newline then ends.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, root) + "\n";
}

int SendUninstallStatistics(HWND notify, const std::wstring& base, const std::wstring& versionId,
                            const std::wstring& version, const std::wstring& channel,
                            const std::wstring& machineId)
{
    return PostStatistics(CHttpMgr::GetInstance(), notify, StatisticsUrl(base, versionId, version, channel),
                          StatisticsBody(UninstallStatisticsJson(versionId, version, channel, machineId)));
}
