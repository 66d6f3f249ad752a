/*
 * Helpers shared by the shell tests. ScopedEnv overrides environment variables and restores them
 * in its destructor, or removes them if they were unset. WriteScript writes an executable sh
 * script. WaitForFile polls for a file for up to ten seconds and then reads it, returning whatever
 * is there even if the wait ran out.
 */
#include "tests/platform/shell/ShellTestEnv.h"

#include "tests/support/TestSupport.h"
#include "tests/support/Waiting.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

namespace shelltest
{
ScopedEnv::~ScopedEnv()
{
    for (const auto& [name, value] : m_saved)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void ScopedEnv::Set(const std::string& name, const std::string& value)
{
    // Only the first Set of a name records the old value, so setting a variable twice still
    // restores what it held before the first Set.
    if (m_saved.find(name) == m_saved.end())
    {
        const char* old = std::getenv(name.c_str());
        m_saved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv(name.c_str(), value.c_str(), 1);
}

void WriteScript(const std::string& path, const std::string& body)
{
    testsupport::WriteFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
}

std::string WaitForFile(const std::string& path)
{
    static_cast<void>(
        testsupport::WaitUntil([&] { return testsupport::Exists(path); }, std::chrono::seconds(10)));
    return testsupport::ReadFile(path);
}
} // namespace shelltest
