#pragma once
// Whether what the setup left outside an install folder names that folder: the registry record
// (installDir), the uninstall entry (its UninstallString), a desktop entry (its working folder) or the
// firewall rule (its program). The uninstaller removes each only when it names the folder it removes,
// compared by real paths, so that a copied or an earlier install never takes away the record of the one
// registered.

#include <string>

bool RecordNamesFolder(const std::wstring& folder);
bool UninstallEntryNamesFolder(const std::wstring& folder);
// A missing or unreadable entry names no folder.
bool EntryNamesFolder(const std::wstring& entryPath, const std::wstring& folder);
bool RuleNamesFolder(const std::wstring& ruleName, const std::wstring& folder);
