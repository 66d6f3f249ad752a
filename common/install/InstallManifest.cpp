/*
 * Keeps an install folder's list of product files and folders, and reads and writes it as the
 * manifest file in that folder. AddFile and AddFolder accept only relative paths that stay inside
 * the folder, and skip duplicates while keeping first-seen order. Serialize writes a header line,
 * then one "D " line per folder and one "F " line per file in UTF-8; Parse reverses that, and Load
 * reads the file through ReadOwnFile with a size cap. Save writes a fresh temporary file and
 * renames it over the manifest.
 */
#include "common/install/InstallManifest.h"

#include "common/base/PathHelper.h"
#include "common/install/OwnFile.h"
#include "common/install/ProductFiles.h"

#include "platform/UniqueFd.h"
#include "platform/Utf.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace
{
constexpr const char* kHeader = "PICTAVO-MANIFEST 1";

// Loops because write may take only part of the text; an interruption by a signal retries, and any
// other error or a zero-byte write gives false.
bool WriteAll(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();)
    {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// A part that is empty (as between the slashes of "a//b"), "." or ".." makes a path unsafe.
bool IsDotPart(const std::wstring& path, std::size_t start, std::size_t end)
{
    const std::wstring part = path.substr(start, end - start);
    return part.empty() || part == L"." || part == L"..";
}
} // namespace

std::wstring CInstallManifest::PathIn(const std::wstring& installDir)
{
    return Join(installDir, ProductFiles::kManifestFile);
}

bool CInstallManifest::IsSafeRelativePath(const std::wstring& path)
{
    // Rejects an absolute path or a trailing slash, then control characters, DEL and backslashes,
    // then checks each slash-separated part; "bin/x" passes while "bin/../x" fails at its second
    // part.
    if (path.empty() || path.front() == L'/' || path.back() == L'/')
        return false;
    if (std::any_of(path.begin(), path.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F || c == L'\\'; }))
        return false;
    std::size_t start = 0;
    for (std::size_t slash; (slash = path.find(L'/', start)) != std::wstring::npos; start = slash + 1)
        if (IsDotPart(path, start, slash))
            return false;
    // The part after the last slash, or the whole path when there is no slash, is checked too.
    return !IsDotPart(path, start, path.size());
}

// The set catches duplicates and the vector keeps the order paths came in; a duplicate still
// returns true, only an unsafe path returns false.
bool CInstallManifest::AddUnique(List& list, const std::wstring& path)
{
    if (!IsSafeRelativePath(path))
        return false;
    if (list.seen.insert(path).second)
        list.paths.push_back(path);
    return true;
}

void CInstallManifest::Clear()
{
    // Replacing each List resets its set and its vector together.
    m_files = List();
    m_folders = List();
}

bool CInstallManifest::AddFile(const std::wstring& relativePath)
{
    return AddUnique(m_files, relativePath);
}

bool CInstallManifest::AddFolder(const std::wstring& relativePath)
{
    return AddUnique(m_folders, relativePath);
}

std::string CInstallManifest::Serialize() const
{
    std::string text = std::string(kHeader) + "\n";
    // Folders come first, then files, each in the order they were added.
    for (const std::wstring& folder : m_folders.paths)
        text += "D " + platform::ToUtf8(folder) + "\n";
    for (const std::wstring& file : m_files.paths)
        text += "F " + platform::ToUtf8(file) + "\n";
    return text;
}

bool CInstallManifest::Parse(const std::string& text)
{
    Clear();
    // Every line of a whole manifest ends with "\n": a text cut short is no list to trust.
    if (text.empty() || text.back() != '\n')
        return false;
    std::istringstream in(text);
    std::string line;
    // The first line must be the exact header; any other version or format is refused.
    if (!std::getline(in, line) || line != kHeader)
        return false;
    while (std::getline(in, line))
    {
        // Short lines, lines without a space after the type letter, unknown letters and unsafe
        // paths are skipped without failing the whole parse.
        if (line.size() < 3 || line[1] != ' ')
            continue;
        // Dropping the type letter and its space: "F bin/app" gives "bin/app".
        const std::wstring path = platform::FromUtf8(line.substr(2));
        if (line[0] == 'F')
            AddFile(path);
        else if (line[0] == 'D')
            AddFolder(path);
    }
    return true;
}

bool CInstallManifest::Load(const std::wstring& installDir)
{
    std::string bytes;
    // A failed read or parse clears the lists, so a failed Load never leaves a partial list.
    if (!ReadOwnFile(platform::ToUtf8(PathIn(installDir)), kMaxBytes, bytes) || !Parse(bytes))
    {
        Clear();
        return false;
    }
    return true;
}

bool CInstallManifest::Save(const std::wstring& installDir) const
{
    const std::string path = platform::ToUtf8(PathIn(installDir));
    const std::string temporary = path + ".new";
    // A leftover temporary from an earlier save is removed first, since O_EXCL below would fail on
    // it.
    std::remove(temporary.c_str());
    // Created new, so a link planted under the temporary name is never written through; the
    // rename then replaces whatever stands at the manifest's name in its own folder.
    platform::UniqueFd fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd)
        return false;
    const bool written = WriteAll(fd.get(), Serialize());
    // Close is checked as well as the writes; any failure removes the temporary and leaves the
    // manifest already in place untouched.
    if (!fd.Close() || !written || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
