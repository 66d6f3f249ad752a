#pragma once
// The parts of a path as text, with one rule for every caller of the platform and above.
//
// ParentFolder is the folder part of a path, as POSIX dirname gives it for a file's path:
//   "/a/b/c.png" -> "/a/b"    "/c.png" -> "/"    "c.png" -> "."    "/" -> "/"
// A bare name (no '/') lies in the current folder, so its folder is "." and never the name
// itself or an empty text: the result can always be opened or have "/" and a name appended.
// The text is not normalised ("a//b" -> "a/", "a/b/" -> "a/b"): callers pass file paths.

#include <string>

namespace platform
{
std::string ParentFolder(const std::string& path);
std::wstring ParentFolder(const std::wstring& path);

// folder + "/" + name; nothing is normalised ("" + "a" -> "/a", "f/" + "a" -> "f//a"). Inline,
// so that every area of the platform joins paths the same way without linking another.
inline std::string JoinPath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

// What follows the last '/' of path; the whole path when it has none, "" when it ends in '/'.
inline std::string NamePart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace platform
