#include "main/services/CheckUpdate.h"

#include "common/base/FreshPrivateFolder.h"
#include "common/base/Log.h"
#include "common/base/PathHelper.h"
#include "common/base/ProcessHelper.h"
#include "common/base/StringHelper.h"
#include "common/http/ClusterCurl.h"
#include "common/http/HttpMgr.h"
#include "common/install/InstallFolder.h"
#include "common/install/ProductFiles.h"
#include "common/install/ProductProcesses.h"
#include "common/install/UpdateJournal.h"
#include "main/services/ConfigIni.h"

#include "platform/MessageBox.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace
{
// Log tags of steps whose work is spread over several functions: each of them logs under
// the step's name, written here once.
constexpr const wchar_t* kUpdateThreadProc = L"CCheckUpdate::UpdateThreadProc";

constexpr std::uint64_t kReadyPackageBytes = 100;
constexpr DWORD kStopWaitMs = 5000;
constexpr DWORD kVersionChars = 128;

} // namespace

bool IsUpdatePackReady(const std::wstring& exeDir)
{
    const std::wstring folder = Join(exeDir, ProductFiles::kPackageFolder);
    const std::wstring package = Join(folder, ProductFiles::kPackageFile);
    if (PathExists(folder, 0) != 0 || PathExists(package, 0) != 0)
        return false;
    if (GetFileSize64(package) >= kReadyPackageBytes)
        return true;
    RemoveFile(package);
    return false;
}

CCheckUpdate::CCheckUpdate() : m_strExeDir(GetModuleDir()) {}

std::wstring CCheckUpdate::PackageDir() const
{
    return Join(m_strExeDir, ProductFiles::kPackageFolder);
}

std::wstring CCheckUpdate::UpdaterTempFolder()
{
    wchar_t temp[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::wstring(temp) + ProductFiles::kUpdaterTempFolder;
}

// Only the product's own updaters: those run from the install folder or from its temporary copy,
// and never one that is applying a package (false then: its files must be left alone).
bool CCheckUpdate::StopUpdater() const
{
    if (IsUpdateApplying(m_strExeDir))
        return false;
    return StopProgramsIn(ProductFiles::kUpdateProgram, {m_strExeDir, UpdaterTempFolder()}, kStopWaitMs)
        .allEnded;
}

// The registered install's version is its record's. A copied, moved or unrecorded install keeps
// its own in its config.ini, where the updater writes it: compared with the record's (another
// install's, or none), every check would fetch the same package again and every other start
// would apply it again.
std::wstring CCheckUpdate::InstalledVersion() const
{
    if (!IsRegisteredInstall(m_strExeDir))
    {
        wchar_t version[kVersionChars] = {};
        const std::wstring config = Join(m_strExeDir, ProductFiles::kConfigFile);
        GetPrivateProfileStringW(L"CONFIG", L"version", L"", version, kVersionChars, config.c_str());
        if (version[0] != L'\0')
            return version;
    }
    return CConfigIni::GetVersionStr();
}

bool CCheckUpdate::CheckNeedUpdate(const std::wstring& serverVersion)
{
    const std::wstring installed = InstalledVersion();
    const bool newer = CompareVersion(installed, serverVersion) > 0;
    LOG_INFO(L"CCheckUpdate::CheckNeedUpdate", L"%s strNowMajor=[%s] strNewMajor=[%s] bRet=[%d]",
             L"CCheckUpdate::CheckNeedUpdate", installed.c_str(), serverVersion.c_str(), newer ? 1 : 0);
    return newer;
}

bool CCheckUpdate::StartUpdateThread()
{
    LOG_INFO(L"CCheckUpdate::StartUpdateThread", L"start update ...");
    const bool started = m_updateWorker.Start([this](const std::stop_token&) {
        m_bHandedOver = UpateFunc() && StartUpdateExe();
        LOG_INFO(kUpdateThreadProc, L"%s 检测版本完成 线程threadid=[%d]退出", kUpdateThreadProc,
                 static_cast<int>(GetCurrentThreadId()));
    });
    if (!started)
    {
        LOG_ERROR(L"CCheckUpdate::StartUpdateThread", L"%s %s errorCode=[%d]",
                  L"CCheckUpdate::StartUpdateThread", L"创建检测升级线程失败",
                  static_cast<int>(GetLastError()));
        return false;
    }
    m_updateWorker.Join();
    return m_bHandedOver;
}

bool CCheckUpdate::UpateFunc()
{
    if (!StopUpdater())
        return false;
    const std::wstring folder = UpdaterTempFolder();
    if (folder.empty())
        return false;
    // Made afresh and checked ours: the temporary path may be a folder that others share.
    DeleteDirectoryTree(folder);
    if (!CreatePrivateFolder(folder))
    {
        LOG_ERROR(L"CCheckUpdate::UpateFunc", L"%s 临时目录创建失败 szTempDir=[%s]",
                  L"CCheckUpdate::UpateFunc", folder.c_str());
        return false;
    }
    for (const wchar_t* name : ProductFiles::kUpdaterCopyFiles)
    {
        const std::wstring source = Join(m_strExeDir, name);
        const std::wstring target = Join(folder, name);
        const BOOL copied = CopyFileW(source.c_str(), target.c_str(), FALSE);
        LOG_INFO(L"CCheckUpdate::UpateFunc", L"%s 拷贝依赖szSourceFile=[%s], szDestFile=[%s] bRet=%d",
                 L"CCheckUpdate::UpateFunc", source.c_str(), target.c_str(), copied);
        if (!copied)
        {
            DeleteDirectoryTree(folder); // no updater runs from a part copy: it only fills the disk
            return false;
        }
    }
    return true;
}

bool CCheckUpdate::StartUpdateExe()
{
    const std::wstring updater = Join(UpdaterTempFolder(), ProductFiles::kUpdateProgram);
    std::wstring command = platform::BuildCommandLine({updater, m_strExeDir});
    LOG_INFO(L"CCheckUpdate::StartUpdateExe", L"%s 启动升级 szCmd=[%s]", L"CCheckUpdate::StartUpdateExe",
             command.c_str());
    // Named apart from the command line, which cannot carry a double quote in its first word.
    if (StartProcess(updater.c_str(), command.data(), false))
        return true;
    DeleteDirectoryTree(UpdaterTempFolder()); // nothing runs from the copy: it goes now
    return false;
}

void CCheckUpdate::StartCheckDownUpdatePackThread()
{
    LOG_INFO(L"CCheckUpdate::StartCheckDownUpdatePackThread", L"start CheckDownUpdatePack ...");
    if (!m_downPackWorker.Start([this](const std::stop_token& stop) { DownPackThreadProc(stop); }))
    {
        LOG_ERROR(L"CCheckUpdate::StartCheckDownUpdatePackThread", L"%s %s errorCode=[%d]",
                  L"CCheckUpdate::StartCheckDownUpdatePackThread", L"创建检测升级线程失败",
                  static_cast<int>(GetLastError()));
    }
}

void CCheckUpdate::DownPackThreadProc(const std::stop_token& stop)
{
    if (!CheckDownUpdatePack(stop))
        DeleteDirectoryTree(PackageDir());
}

bool CCheckUpdate::CheckDownUpdatePack(const std::stop_token& stop)
{
    std::wstring version;
    std::wstring packUrl;
    CHttpMgr::GetMajor(WideToAnsi(CConfigIni(Join(m_strExeDir, ProductFiles::kConfigFile)).GetVersionUrl()),
                       &version, &packUrl, stop);
    if (!CheckNeedUpdate(version))
        return false;
    if (packUrl.empty())
    {
        LOG_ERROR(L"CCheckUpdate::CheckDownUpdatePack", L"strDownZipUrl=%s", packUrl.c_str());
        return false;
    }
    // An updater applying a package owns the package folder until it is done.
    if (!StopUpdater())
    {
        LOG_INFO(L"CCheckUpdate::CheckDownUpdatePack", L"an update is being applied; no download");
        return true;
    }
    const std::wstring folder = PackageDir();
    DeleteDirectoryTree(folder);
    if (PathExists(folder, 0) != 0)
        MakeDir(folder);
    ClusterCurl curl;
    curl.SetTimeOut(30, 3600);
    curl.SetMaxSize(kMaxPackageBytes);
    curl.SetStopToken(stop);
    const CurlResult result =
        curl.downloadFile(WideToAnsi(packUrl), WideToAnsi(folder), WideToAnsi(ProductFiles::kPackageFile));
    if (result.code != 200)
    {
        // The code carries the HTTP status (libcurl's text is "No error" for a 404).
        LOG_ERROR(L"CCheckUpdate::CheckDownUpdatePack", L"DownLoadFile url=%s code=%d error=%s",
                  packUrl.c_str(), result.code, AnsiToWide(result.message).c_str());
        return false;
    }
    const std::wstring ini = Join(folder, ProductFiles::kPackageIniFile);
    WritePrivateProfileStringW(L"CONFIG", L"version_str", version.c_str(), ini.c_str());
    LOG_INFO(L"CCheckUpdate::CheckDownUpdatePack",
             L"%s 版本写入ini文件 szUpdateIniFile=[%s], versionStr=[%s]",
             L"CCheckUpdate::CheckDownUpdatePack", ini.c_str(), version.c_str());
    return true;
}

bool CCheckUpdate::EndThreads(DWORD waitMs)
{
    m_downPackWorker.RequestStop();
    return m_downPackWorker.JoinFor(std::chrono::milliseconds(waitMs));
}

bool RunUpdateHandOver(CCheckUpdate* check, const std::wstring& exeDir, bool checkUpdate, bool* startCheck)
{
    *startCheck = checkUpdate;
    // An updater at work owns the install folder: its journal is no cut-off update, and its
    // package is not to be removed or handed over again.
    if (IsUpdateApplying(exeDir))
    {
        LOG_INFO(L"WinMain", L"an update is being applied; no hand-over");
        return IsUpdatePackReady(exeDir);
    }
    const CUpdateJournal::Outcome outcome = CUpdateJournal(exeDir).RecoverAndLog(L"WinMain");
    const std::wstring packageDir = Join(exeDir, ProductFiles::kPackageFolder);
    // The start after an update never hands over again: a package left there would else loop.
    if (!checkUpdate || outcome == CUpdateJournal::Outcome::RolledForward)
    {
        if (PathExists(packageDir, 0) == 0)
        {
            DeleteDirectoryTree(packageDir);
            LOG_INFO(L"WinMain", L"leftover update package removed: %s", packageDir.c_str());
        }
        return false;
    }
    if (!IsUpdatePackReady(exeDir))
        return false;
    // A package the updater would refuse to apply would end every start without a window.
    if (!UpdaterAccepts(exeDir))
    {
        DeleteDirectoryTree(packageDir);
        LOG_WARN(L"WinMain",
                 L"[%s] is no install the updater accepts (not the registered one, no manifest "
                 L"listing Pictavo); its update package was removed",
                 exeDir.c_str());
        return false;
    }
    if (check->StartUpdateThread())
        return true;
    LOG_ERROR(L"WinMain", L"update hand-over failed; starting normally");
    *startCheck = false;
    return false;
}
