/*
 * Runs a product install on a worker thread and reports progress by posting records to the setup
 * window. IntallSoftware takes the folder's apply lock and stops running copies of the product's
 * programs. It then copies the payload while keeping the user's config keys, writes a machine id
 * and copies setup libraries. Last come registry values, a firewall rule and shortcuts. Each
 * copied file and created folder goes into a manifest saved in the install folder. Setters belong
 * before BeginInstallThread, since the worker reads those members; the destructor asks the copy to
 * stop and joins the worker.
 */
#include "setup/InstallMgr.h"

#include "common/base/Log.h"
#include "common/base/PathHelper.h"
#include "common/base/PostedRecord.h"
#include "common/base/StringHelper.h"
#include "common/install/CreatedFolders.h"
#include "common/install/FirewallSettings.h"
#include "common/install/InstallFolder.h"
#include "common/install/ProductFiles.h"
#include "common/install/ProductProcesses.h"
#include "common/install/RegSettings.h"
#include "common/install/Shortcut.h"
#include "common/install/SystemHelpers.h"
#include "common/install/UpdateJournal.h"
#include "setup/InstallIni.h"
#include "setup/MD5.h"

#include "platform/Shell.h"

#include <cerrno>
#include <initializer_list>
#include <optional>
#include <system_error>
#include <vector>

namespace
{
// Log tags of steps whose work is spread over several functions: each of them logs under
// the step's name, written here once.
constexpr const wchar_t* kAfterInstall = L"CInstallMgr::AfterInstall";
} // namespace

// Null means progress is dropped; PostProgress reads it from the worker thread.
HWND g_hSetupWnd = nullptr;
std::wstring g_strMachineId;
// Counts files copied by every CoverFile call in the process; here only log lines use it.
int g_nCopiedFiles = 0;

namespace
{
constexpr DWORD kStopWaitMs = 5000;
constexpr DWORD kAfterStopPauseMs = 3000;
// Bytes, room for 260 wide characters.
constexpr DWORD kRegReadBytes = 260 * 2;

// The keys of config.ini that belong to the user, not to the payload.
struct UserKey
{
    const wchar_t* section;
    const wchar_t* key;
};
// Order matters: UserValues holds one entry per key at the same index, and RestoreUserKeys writes
// each back by that index.
constexpr UserKey kUserKeys[] = {{L"CONFIG", L"out_dir"},
                                 {L"CONFIG", L"LogLevel"},
                                 {L"Config", L"key"},
                                 {L"Config", L"install_stattistics"}};

using UserValues = std::vector<std::optional<std::wstring>>;

UserValues ReadUserKeys(const std::wstring& ini)
{
    std::vector<std::optional<std::wstring>> values;
    for (const UserKey& entry : kUserKeys)
    {
        // A value that is not there reads as the marker, which no value of the user holds.
        static const wchar_t* const kMissing = L"\x01missing";
        std::vector<wchar_t> buffer(4096, L'\0');
        // Each key is read on its own so a missing key becomes nullopt and is not written back
        // later as an empty string.
        GetPrivateProfileStringW(entry.section, entry.key, kMissing, buffer.data(), 4096, ini.c_str());
        const std::wstring value = buffer.data();
        values.push_back(value == kMissing ? std::nullopt : std::optional<std::wstring>(value));
    }
    return values;
}

// The keys the install folder has of its own win; those it lacks come from the install the
// record named before (a second install elsewhere keeps the user's settings, as an over-install does).
UserValues MergeUserKeys(UserValues own, const UserValues& earlier)
{
    // Element by element: own {a, none, none, d} with earlier {x, y, none, z} gives {a, y, none,
    // d}.
    for (std::size_t i = 0; i < own.size() && i < earlier.size(); ++i)
        if (!own[i])
            own[i] = earlier[i];
    return own;
}

// Every value in its order, also after one failed; true when all were written.
bool SetAll(CRegSettings& key, std::initializer_list<std::pair<const wchar_t*, std::wstring>> values)
{
    // Starts false when the key did not open, yet every SetValue is still tried; the call stands
    // before && so short-circuiting never skips later values.
    bool written = key.IsOpen();
    for (const auto& [name, value] : values)
        written = key.SetValue(name, value.c_str()) && written;
    return written;
}

void RestoreUserKeys(const std::wstring& ini, const UserValues& values)
{
    // Only keys that had a value are rewritten; a key the user never set keeps the payload's
    // value.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i])
            WritePrivateProfileStringW(kUserKeys[i].section, kUserKeys[i].key, values[i]->c_str(),
                                       ini.c_str());
}
} // namespace

CInstallMgr::~CInstallMgr()
{
    // Set before joining so CoverFile stops between two files instead of the destructor waiting
    // for the whole copy.
    m_stop.store(true);
    m_worker.Join();
}

void CInstallMgr::SetInstallDir(const std::wstring& dir)
{
    m_installDir = dir;
}

void CInstallMgr::SetShortcutOptions(bool desktop, bool quickLaunch)
{
    m_desktop = desktop;
    m_quickLaunch = quickLaunch;
}

void CInstallMgr::SetCreatedFolders(const std::vector<std::wstring>& folders)
{
    m_createdFolders = folders;
}

bool CInstallMgr::BeginInstallThread()
{
    LOG_INFO(L"CInstallMgr::BeginInstallThread", L"%s %s", L"CInstallMgr::BeginInstallThread",
             L"创建安装线程");
    // Refused while a worker is started or an install is running.
    if (m_worker.IsStarted() || m_running.load())
        return false;
    // Set before Start so the thread body, which clears it at its end, cannot run first and leave
    // it stuck at true.
    m_running.store(true);
    const bool started = m_worker.Start([this](const std::stop_token&) {
        InstallProc(this);
        m_running.store(false);
    });
    if (!started)
    {
        // Nothing was started and nothing will be posted: the window stays where it is.
        m_running.store(false);
        LOG_ERROR(L"CInstallMgr::BeginInstallThread", L"%s 创建安装线程失败 error=%d",
                  L"CInstallMgr::BeginInstallThread", errno);
        return false;
    }
    return true;
}

// Static entry taking the manager as an untyped pointer; the lambda in BeginInstallThread passes
// this.
unsigned CInstallMgr::InstallProc(void* param)
{
    if (param == nullptr)
    {
        LOG_ERROR(L"CInstallMgr::InstallProc", L"%s 线程参数有问题 threadid=[%d]",
                  L"CInstallMgr::InstallProc", static_cast<int>(GetCurrentThreadId()));
        return 0;
    }
    static_cast<CInstallMgr*>(param)->IntallSoftware();
    LOG_INFO(L"CInstallMgr::InstallProc", L"%s 安装完成 线程threadid=[%d]退出", L"CInstallMgr::InstallProc",
             static_cast<int>(GetCurrentThreadId()));
    return 0;
}

void CInstallMgr::IntallSoftware()
{
    PostProgress({5, 0, L""});
    LOG_INFO(L"CInstallMgr::IntallSoftware", L"%s 安装step=5", L"CInstallMgr::IntallSoftware");
    // Read before anything changes, so the previously registered folder is known both for stopping
    // its programs and for merging its user keys.
    m_earlierInstall = ReadProductRegValue(L"installDir", kRegReadBytes);
    // Held until the install has ended: an updater of this folder neither starts its apply
    // meanwhile nor is stopped in the middle of one.
    CApplyLock applying(m_installDir);
    // On timeout nothing has been stopped or copied; the window gets a -1 status.
    if (!applying.WaitAndRecover(m_applyWaitMs, L"CInstallMgr::IntallSoftware"))
    {
        PostProgress({5, -1, L"正在升级，请稍后再安装"});
        return;
    }
    StopRunningPrograms();
    // A failed copy posts its own -1 status and ends the install here; WriteMachineInfo's result
    // is not checked.
    if (!CopyInstallFile(20))
        return;
    WriteMachineInfo(20);
    if (!CopyDependFile(30))
        return;
    AfterInstall(90);
}

void CInstallMgr::StopRunningPrograms()
{
    // The earlier registered folder is added because an install to a new folder must still stop
    // programs running from the old one.
    std::vector<std::wstring> folders{m_installDir};
    if (!m_earlierInstall.empty())
        folders.push_back(m_earlierInstall);
    // The updater's temporary copy is shared: stopped only when this folder is the registered
    // install, whose updater it is (and never mid-apply: that holds the lock this setup holds).
    if (IsRegisteredInstall(m_installDir))
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // An empty temp path would give a relative folder name, so it is skipped.
        if (temp[0] != L'\0')
            folders.push_back(std::wstring(temp) + ProductFiles::kUpdaterTempFolder);
    }
    int stopped = 0;
    for (const wchar_t* program :
         {ProductFiles::kMainProgram, ProductFiles::kUninstProgram, ProductFiles::kUpdateProgram})
    {
        // Each program name is looked for in every folder; stopped sums over all three names.
        const StopProgramsResult result = StopProgramsIn(program, folders, kStopWaitMs);
        stopped += result.stopped;
        if (!result.allEnded)
            LOG_ERROR(L"CInstallMgr::StopRunningPrograms", L"%s did not end in time", program);
    }
    if (stopped > 0)
    {
        LOG_INFO(L"CInstallMgr::StopRunningPrograms", L"stopped %d running programs, pausing", stopped);
        // Gives ended processes time before their files are overwritten; with none stopped there
        // is no delay.
        Sleep(kAfterStopPauseMs);
    }
}

bool CInstallMgr::CopyInstallFile(int percent)
{
    LOG_INFO(L"CInstallMgr::CopyInstallFile", L"%s 安装step=%d", L"CInstallMgr::CopyInstallFile", percent);
    // Loaded before the copy so AddFile and AddFolder extend what the folder already recorded.
    m_manifest.Load(m_installDir);
    const std::wstring ini = Join(m_installDir, ProductFiles::kConfigFile);
    // Read before the payload overwrites the config file and written back after the copy.
    UserValues userKeys = ReadUserKeys(ini);
    // RealPath comparison keeps a folder from merging with itself when two spellings name the same
    // place.
    if (!m_earlierInstall.empty() && RealPath(m_earlierInstall) != RealPath(m_installDir))
        userKeys = MergeUserKeys(userKeys, ReadUserKeys(Join(m_earlierInstall, ProductFiles::kConfigFile)));
    // The install folder must already exist; it is not created here.
    bool copied = IsDirectory(m_installDir) && CoverFile(m_installDir, BesideSetup(kPayloadFolder), L"");
    // Restored even after a failed copy so the user's keys are not lost.
    RestoreUserKeys(ini, userKeys);
    // Saved also after a failure, so the uninstaller finds what a broken copy left.
    if (!m_manifest.Save(m_installDir))
    {
        LOG_ERROR(L"CInstallMgr::CopyInstallFile", L"manifest not written in [%s]", m_installDir.c_str());
        copied = false;
    }
    PostProgress({percent, copied ? 0 : -1, copied ? L"拷贝文件完成" : L"拷贝文件失败"});
    return copied;
}

bool CInstallMgr::CoverFile(const std::wstring& destDir, const std::wstring& srcDir,
                            const std::wstring& relative)
{
    bool ok = true;
    // inside is the path relative to the payload root, the form the manifest stores.
    const bool searched = ForEachDirectoryEntry(Join(srcDir, L"*"), [&](const _wfinddata_t& entry) {
        const std::wstring name = entry.name;
        // Once one entry failed, the rest of the folder is skipped; the callback cannot end the
        // enumeration.
        if (!ok || name == L"." || name == L"..")
            return;
        const std::wstring inside = relative.empty() ? name : Join(relative, name);
        const std::wstring source = Join(srcDir, name);
        const std::wstring dest = Join(destDir, name);
        if ((entry.attrib & _A_SUBDIR) != 0)
        {
            // Only folders this copy creates go into the manifest; an existing folder is reused
            // and not recorded.
            if (!IsDirectory(dest))
            {
                if (_wmkdir(dest.c_str()) != 0)
                {
                    ok = false;
                    return;
                }
                m_manifest.AddFolder(inside);
            }
            ok = CoverFile(dest, source, inside);
            return;
        }
        // Any file whose name contains the setup program's name is left out, so the installer is
        // not copied.
        if (name.find(ProductFiles::kSetupProgram) != std::wstring::npos)
            return;
        // Closing the window stops the copy here, between two files.
        if (m_stop.load() || !CInstallManifest::IsSafeRelativePath(inside))
        {
            ok = false;
            return;
        }
        // FALSE lets the copy overwrite an existing file.
        const BOOL result = CopyFileW(source.c_str(), dest.c_str(), FALSE);
        LOG_INFO(L"CInstallMgr::CoverFile", L"正在拷贝文件[%d] from=[%s] to=[%s] bRet=[%d]", g_nCopiedFiles,
                 source.c_str(), dest.c_str(), result);
        if (!result)
        {
            ok = false;
            return;
        }
        // Recorded only after a successful copy.
        m_manifest.AddFile(inside);
        ++g_nCopiedFiles;
    });
    return searched && ok;
}

bool CInstallMgr::WriteMachineInfo(int percent)
{
    LOG_INFO(L"CInstallMgr::WriteMachineInfo", L"%s 安装step=%d", L"CInstallMgr::WriteMachineInfo", percent);
    LOG_INFO(L"CInstallMgr::WriteMachineInfo", L"%s current system version=%s",
             L"CInstallMgr::WriteMachineInfo", GetOSNameW().c_str());
    std::string text;
    // Without a MAC address a fresh GUID is hashed, so the id then differs on each install.
    if (!GetMacAddress(&text))
        text = WideToAnsi(NewGuidString());
    // The MD5 hex digest of that text, stored both in the registry and in the config file's
    // MACHINE section.
    g_strMachineId = AnsiToWide(MD5(text).HexDigest(true));
    // Write results are not checked; this step always posts success.
    CRegSettings(HKEY_LOCAL_MACHINE, kProductRegKey, false, true)
        .SetValue(L"MachineId", g_strMachineId.c_str());
    // Created if missing so the config file can be written.
    if (!IsDirectory(m_installDir))
        _wmkdir(m_installDir.c_str());
    WritePrivateProfileStringW(L"MACHINE", L"MachineId", g_strMachineId.c_str(),
                               Join(m_installDir, ProductFiles::kConfigFile).c_str());
    PostProgress({percent, 0, L"机器码生成完成"});
    return true;
}

bool CInstallMgr::CopyDependFile(int percent)
{
    LOG_INFO(L"CInstallMgr::CopyDependFile", L"%s 安装step=%d", L"CInstallMgr::CopyDependFile", percent);
    for (const wchar_t* library : ProductFiles::kSetupLibraryFiles)
    {
        const std::wstring source = BesideSetup(library);
        const std::wstring dest = Join(m_installDir, library);
        const BOOL result = CopyFileW(source.c_str(), dest.c_str(), FALSE);
        LOG_INFO(L"CInstallMgr::CopyDependFile", L"%s 拷贝依赖szSourceFile=[%s], szDestFile=[%s] bRet=%d",
                 L"CInstallMgr::CopyDependFile", source.c_str(), dest.c_str(), result);
        // The manifest is saved after each library, so a failure partway leaves every copied
        // library listed.
        if (!result || !m_manifest.AddFile(library) || !m_manifest.Save(m_installDir))
        {
            PostProgress({percent, -1, L"拷贝依赖文件失败"});
            return false;
        }
    }
    PostProgress({percent, 0, L"拷贝依赖文件完成"});
    return true;
}

bool CInstallMgr::AfterInstall(int percent)
{
    LOG_INFO(kAfterInstall, L"%s 安装step=%d", kAfterInstall, percent);
    PostProgress({percent, 0, L"安装完成初始化"});
    const std::wstring version = ReadInstallVersion();
    const std::wstring channel = ReadInstallChannel();
    const std::wstring appName = ReadInstallAppName();
    // Without its record the install could not be found again: the failure is shown, and what
    // was copied stays removable by its own manifest and uninstaller.
    if (!WriteRegistryValues(version, channel, appName))
    {
        LOG_ERROR(kAfterInstall, L"the registry values were not written");
        PostProgress({percent, -1, L"写入注册表失败"});
        return false;
    }

    const std::wstring target = Join(m_installDir, ProductFiles::kMainProgram);
    CFirewallSettings firewall;
    // The rule of the same name is removed first so a reinstall does not add a second one.
    firewall.RemoveRule(appName.c_str());
    const bool added = firewall.AddRule(target.c_str(), appName.c_str(), target.c_str());
    LOG_INFO(kAfterInstall, L"%s add firewall ret=%d", appName.c_str(), added ? 1 : 0);
    if (!added)
    {
        PostProgress({percent, -1, L"添加防火墙规则失败"});
        return false;
    }

    // Shortcut results are only logged; the install still reports 100.
    CreateShortcuts(appName);
    PostProgress({100, 0, L"安装完成"});
    return true;
}

bool CInstallMgr::WriteRegistryValues(const std::wstring& version, const std::wstring& channel,
                                      const std::wstring& appName)
{
    // The install folder counts as created by setup only when it is the last created folder:
    // {C:\A, C:\A\B} with install folder C:\A\B gives 1.
    const bool createdInstallDir = !m_createdFolders.empty() && m_createdFolders.back() == m_installDir;
    CRegSettings product(HKEY_LOCAL_MACHINE, kProductRegKey, false, true);
    // Every value and the folder record are tried even after one fails; the result says whether
    // all succeeded.
    bool written = SetAll(product, {{L"version_str", version},
                                    {L"channel", channel},
                                    {L"installDir", m_installDir},
                                    {L"appname", appName},
                                    {kCreatedFolderValue, createdInstallDir ? L"1" : L"0"}});
    if (!RecordCreatedFolders(m_createdFolders))
    {
        LOG_ERROR(kAfterInstall, L"the created folders were not recorded");
        written = false;
    }
    CRegSettings uninstall(HKEY_LOCAL_MACHINE, kUninstallRegKey, false, true);
    // SetAll stands before && written so the uninstall key is written even when the product key
    // failed.
    return SetAll(uninstall, {{L"DisplayIcon", Join(m_installDir, ProductFiles::kIconFile)},
                              {L"DisplayName", appName},
                              {L"DisplayVersion", version},
                              {L"Publisher", GetPublisherName()},
                              {L"UninstallString", Join(m_installDir, ProductFiles::kUninstProgram)},
                              {L"URLInfoAbout", GetPublisherUrl()}}) &&
           written;
}

void CInstallMgr::CreateShortcuts(const std::wstring& appName)
{
    ShortcutInfo info;
    // m_shortcutName overrides the app name when set.
    const std::wstring name = m_shortcutName.empty() ? appName : m_shortcutName;
    const std::wstring target = Join(m_installDir, ProductFiles::kMainProgram);
    const std::wstring uninstall = Join(m_installDir, ProductFiles::kUninstProgram);
    const std::wstring icon = Join(m_installDir, ProductFiles::kIconFile);
    // A path too long for the record is left out rather than cut to another path.
    auto fill = [](wchar_t(&field)[MAX_PATH], const std::wstring& text) {
        // copy adds no terminator, so the field has to be zeroed beforehand; a text of MAX_PATH
        // characters or more leaves the field untouched.
        if (text.size() < MAX_PATH)
            text.copy(field, text.size());
    };
    fill(info.name, name);
    fill(info.target, target);
    fill(info.uninstallTarget, uninstall);
    fill(info.workingFolder, m_installDir);
    fill(info.iconPath, icon);
    if (m_desktop)
        LOG_INFO(kAfterInstall, L"%s 创建桌面快捷方式 bRet=[%d]", kAfterInstall,
                 CreateShortcut(info, CSIDL_DESKTOP) ? 1 : 0);
    if (m_quickLaunch)
        LOG_INFO(kAfterInstall, L"%s 创建快速启动栏 bRet=[%d]", kAfterInstall,
                 CreateShortcut(info, CSIDL_APPDATA) ? 1 : 0);
    // The start menu shortcut is always made, unlike the two optional ones.
    LOG_INFO(kAfterInstall, L"%s 创建开始菜单 bRet=[%d]", kAfterInstall,
             CreateShortcut(info, CSIDL_COMMON_STARTMENU) ? 1 : 0);
}

void CInstallMgr::PostProgress(const InstallProgressRecord& rec)
{
    // Without a window handle, progress is dropped without notice.
    if (g_hSetupWnd == nullptr)
        return;
    // Posted rather than sent, so the worker never waits on the window thread; the record is
    // handed over as an owned heap object.
    PostRecord(g_hSetupWnd, WM_INSTALL_PROGRESS, std::make_unique<InstallProgressRecord>(rec));
}
