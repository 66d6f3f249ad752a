#pragma once
// The updater's own temporary copy, the only folder it removes, compared by its real path so
// that a link or a "/./" cannot make another folder pass for it. Which install folders it may
// change is common/install/InstallFolder's to say (UpdaterAccepts).

#include <string>

// The private "PictavoUpdate" folder directly under the temporary path, where Pictavo puts the
// updater's copy before starting it.
bool IsOwnTemporaryCopy(const std::wstring& folder);
// Removes the folder this updater runs from once the process has ended (the self-delete
// script), when it is its own temporary copy; any other folder is left alone. Called on every
// road out of the updater: each hand-over makes a new copy.
void RemoveOwnTemporaryCopy();
