#pragma once
// What an install folder is to the programs that act on it. A folder describes itself: its
// install.manifest names the product's files and its config.ini holds the settings. The
// registry record (installDir) is only the index of the one registered install: it can be lost
// (a cleaned state folder) or point elsewhere (a copied, moved or second install), so a program
// changes the record, the entries and the rule only when the record names the folder it acts
// on, compared by real paths so that a link or a "/./" cannot make another folder pass for it.

#include <string>

// Whether path and folder are the same folder by their real paths; false when either is missing.
bool IsSameFolder(const std::wstring& path, const std::wstring& folder);
// The folder holds Pictavo as a regular file (not a link).
bool HoldsMainProgram(const std::wstring& folder);
// The registered install folder that holds Pictavo.
bool IsRegisteredInstall(const std::wstring& folder);
// A folder that holds a Pictavo install of its own, registered or not: the main program as a
// regular file and a readable manifest that lists it.
bool IsProductInstall(const std::wstring& folder);
// The folders the updater applies a package to, and so the only ones Pictavo hands a package
// over for: the registered install, or a folder that is a Pictavo install by its own manifest
// (a copied or moved install, or one whose record was lost). One rule for both sides, so that
// Pictavo never ends its start for an updater that would refuse the folder.
bool UpdaterAccepts(const std::wstring& folder);
