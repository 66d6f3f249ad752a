/*
 * Decides whether a trace the setup left names a given folder. Each trace is checked with
 * IsSameFolder, and a trace that is absent or cannot be read yields false.
 */
#include "uninst/FolderRecord.h"

#include "common/base/StringHelper.h"
#include "common/install/InstallFolder.h"
#include "common/install/OwnFile.h"
#include "common/install/RegSettings.h"

#include "platform/Firewall.h"
#include "platform/PathParts.h"

#include <sstream>
#include <vector>

namespace
{
// This is a size in bytes. The wide buffer built from it has one character to spare, so the text
// stays terminated even when the value fills it.
constexpr unsigned long kRegPathBytes = 1024;
// A desktop entry of ours is a few hundred bytes.
constexpr std::size_t kMaxEntryBytes = 64 * 1024;

// The escapes of a desktop entry's string value turned back into text.
std::string UnescapeDesktopString(const std::string& value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        // A trailing backslash is kept. Any other unknown escape keeps only the character after
        // it, so a doubled backslash gives one, and a\sb gives "a b".
        if (value[i] != '\\' || i + 1 == value.size())
        {
            text += value[i];
            continue;
        }
        const char next = value[++i];
        text += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    return text;
}
} // namespace

bool RecordNamesFolder(const std::wstring& folder)
{
    return IsSameFolder(ReadProductRegValue(L"installDir", kRegPathBytes), folder);
}

bool UninstallEntryNamesFolder(const std::wstring& folder)
{
    std::vector<wchar_t> buffer(kRegPathBytes / 2 + 1, L'\0');
    CRegSettings entry(HKEY_LOCAL_MACHINE, kUninstallRegKey, false, false);
    return entry.IsOpen() && entry.GetValue(L"UninstallString", buffer.data(), kRegPathBytes) &&
           IsSameFolder(platform::ParentFolder(std::wstring(buffer.data())), folder);
}

bool EntryNamesFolder(const std::wstring& entryPath, const std::wstring& folder)
{
    std::string bytes;
    if (!ReadOwnFile(WideToAnsi(entryPath), kMaxEntryBytes, bytes))
        return false;
    std::istringstream lines(bytes);
    // Only the first line starting with Path= counts, in whichever section it sits. substr(5)
    // drops the key, so Path=/opt/app yields /opt/app.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Path=", 0) == 0)
            return IsSameFolder(AnsiToWide(UnescapeDesktopString(line.substr(5))), folder);
    return false;
}

bool RuleNamesFolder(const std::wstring& ruleName, const std::wstring& folder)
{
    // A missing rule names no folder.
    platform::FirewallRule rule;
    return platform::FirewallStore::Find(ruleName, &rule) &&
           IsSameFolder(platform::ParentFolder(rule.application), folder);
}
