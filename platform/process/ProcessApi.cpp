// Starting, watching and ending processes.
#include "platform/process/ProcessObject.h"

#include "platform/PathParts.h"
#include "platform/Process.h"
#include "platform/Utf.h"
#include "platform/WinError.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The caller's own environment, handed to the child when no block is given.
extern char** environ;

namespace
{
// The pseudo-handle GetCurrentProcess returns; it is never registered, so the functions below test
// for it before any handle lookup.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// A regular file that access() finds executable for the real user and group ids; a folder with the
// execute bit does not count.
bool IsExecutableFile(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The file to run: a name with a "/" is a path (a relative one from the new current folder),
// any other is looked up on PATH as a shell would, but without running a shell.
std::optional<std::string> ResolveProgram(const std::string& program, const std::string& directory)
{
    // For example "bin/tool" with directory "/work" gives "/work/bin/tool". A name with a slash is
    // not checked here; a bad one fails later in posix_spawn.
    if (program.find('/') != std::string::npos)
    {
        if (program[0] != '/' && !directory.empty())
            return platform::JoinPath(directory, program);
        return program;
    }
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to the default list.
    const std::string search = path != nullptr && *path != 0 ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = search.find(':', start);
        std::string folder = search.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry stands for ".": PATH "/a::/b" tries /a/x, then ./x, then /b/x, and the
        // first executable one wins.
        const std::string candidate = platform::JoinPath(folder.empty() ? std::string(".") : folder, program);
        if (IsExecutableFile(candidate))
            return candidate;
        if (end == std::string::npos)
            return std::nullopt;
        start = end + 1;
    }
}

// A Windows environment block: "name=value" strings, each ending in a zero, then an empty one.
template <class Ch> std::vector<std::string> ReadEnvironmentBlock(const Ch* block)
{
    // Each entry is copied up to its zero and the pointer moves past that zero; the empty string
    // ends the block. "A=1", "B=2" then the empty string gives {"A=1", "B=2"}; a block that starts
    // with the empty string gives no entries, so the child gets an empty environment.
    std::vector<std::string> entries;
    while (*block != 0)
    {
        std::basic_string<Ch> entry(block);
        block += entry.size() + 1;
        if constexpr (sizeof(Ch) == 1)
            entries.push_back(std::move(entry));
        else
            entries.push_back(platform::ToUtf8(entry));
    }
    return entries;
}

// The pointers point into the strings' buffers, so texts must outlive the list and not change
// size; the closing null is the end mark argv and envp need.
std::vector<char*> PointerList(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Everything posix_spawn needs, released when the launch is over.
class SpawnSettings
{
public:
    // The child's standard input is always /dev/null. Without inheritance every descriptor above
    // standard error is closed in the child, and a given directory becomes the child's current
    // folder before the program runs.
    SpawnSettings(bool inheritHandles, const std::string& directory)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (!inheritHandles)
            posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
        if (!directory.empty())
            posix_spawn_file_actions_addchdir_np(&m_actions, directory.c_str());
        // The child starts with nothing blocked and every signal at its default, whatever
        // the starting thread had set up for itself.
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    // Copies are deleted because the destructor destroys the spawn objects, which a copy would
    // destroy twice.
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }

    // The error number of the launch, including a program that could not be executed.
    int Spawn(pid_t& pid, const std::string& file, char* const* argv, char* const* envp) const
    {
        // posix_spawn returns the error number rather than setting errno.
        return posix_spawn(&pid, file.c_str(), &m_actions, &m_attributes, argv, envp);
    }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// program may differ from arguments[0]; an empty environment means the child inherits environ.
struct LaunchRequest
{
    std::vector<std::string> arguments;
    std::string program;
    std::string directory;
    std::optional<std::vector<std::string>> environment;
};

// Reads the caller's arguments; false with the last error set when they cannot be used.
bool PrepareLaunch(LPCWSTR applicationName, LPCWSTR commandLine, DWORD creationFlags, LPVOID environment,
                   LPCWSTR currentDirectory, LaunchRequest& request)
{
    // A non-empty command line supplies the arguments and applicationName is only the fallback,
    // yet applicationName still wins as the program to run. CREATE_SUSPENDED is refused, as is a
    // call with no arguments.
    std::vector<std::wstring> arguments;
    if (commandLine != nullptr && *commandLine != 0)
        arguments = platform::SplitCommandLine(commandLine);
    else if (applicationName != nullptr)
        arguments.emplace_back(applicationName);
    if (arguments.empty() || (creationFlags & CREATE_SUSPENDED) != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    for (const std::wstring& argument : arguments)
        request.arguments.push_back(platform::ToUtf8(argument));
    request.program = applicationName != nullptr ? platform::ToUtf8(applicationName) : request.arguments[0];
    if (currentDirectory != nullptr && *currentDirectory != 0)
    {
        request.directory = platform::ToUtf8(currentDirectory);
        struct stat info
        {
        };
        // A named current folder must exist and be a folder, else ERROR_DIRECTORY.
        if (::stat(request.directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        {
            SetLastError(ERROR_DIRECTORY);
            return false;
        }
    }
    // CREATE_UNICODE_ENVIRONMENT decides whether the block is read as wide or narrow characters.
    if (environment != nullptr && (creationFlags & CREATE_UNICODE_ENVIRONMENT) != 0)
        request.environment = ReadEnvironmentBlock(static_cast<const wchar_t*>(environment));
    else if (environment != nullptr)
        request.environment = ReadEnvironmentBlock(static_cast<const char*>(environment));
    return true;
}

bool Launch(LaunchRequest& request, bool inheritHandles, pid_t& pid)
{
    // An empty program is reported like a name not found on PATH.
    const std::optional<std::string> file =
        request.program.empty() ? std::nullopt : ResolveProgram(request.program, request.directory);
    if (!file)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::vector<char*> argv = PointerList(request.arguments);
    std::vector<char*> envp;
    if (request.environment)
        envp = PointerList(*request.environment);
    const SpawnSettings settings(inheritHandles, request.directory);
    // argv and envp point into request, which stays alive across the spawn.
    const int rc = settings.Spawn(pid, *file, argv.data(), request.environment ? envp.data() : environ);
    if (rc != 0)
    {
        SetLastError(platform::ErrorFromErrno(rc));
        return false;
    }
    return true;
}

// A handle that is unknown or not a process gives ERROR_INVALID_HANDLE without running call.
template <class Call> BOOL WithProcess(HANDLE process, Call call)
{
    platform::HandleRef<platform::ProcessObject> object(
        platform::ReferenceHandleAs<platform::ProcessObject>(process));
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return call(*object.get());
}
} // namespace

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                    LPSTARTUPINFOW, LPPROCESS_INFORMATION processInformation)
{
    LaunchRequest request;
    pid_t pid = 0;
    // Checked first, so nothing starts when there is nowhere to report it; security attributes and
    // startup information are not used.
    if (processInformation == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!PrepareLaunch(applicationName, commandLine, creationFlags, environment, currentDirectory, request) ||
        !Launch(request, inheritHandles != FALSE, pid))
        return FALSE;
    platform::ProcessObject* process = platform::ProcessObject::ForChild(pid);
    if (process == nullptr)
        return FALSE;
    // Both returned handles refer to the one child process object.
    platform::ProcessObject* thread = process->Share();
    processInformation->hProcess = platform::RegisterHandle(process);
    processInformation->hThread = platform::RegisterHandle(thread);
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid); // the main thread's id is the process id
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    if (exitCode == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The calling process is always reported as still running.
    if (process == kCurrentProcess)
    {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    return WithProcess(process,
                       [&](platform::ProcessObject& object) { return object.GetExitCode(*exitCode); });
}

HANDLE OpenProcess(DWORD desiredAccess, BOOL, DWORD processId)
{
    // The inherit flag is ignored; a zero id or any access bit outside PROCESS_ALL_ACCESS is
    // refused.
    if (processId == 0 || (desiredAccess & ~PROCESS_ALL_ACCESS) != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Another user's process may be looked at but not signalled.
    if ((desiredAccess & PROCESS_TERMINATE) != 0 && ::kill(static_cast<pid_t>(processId), 0) != 0 &&
        errno == EPERM)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // kill with signal 0 delivers nothing and only checks permission, so just EPERM is refused
    // above; an id with no process is left to ForExisting.
    platform::ProcessObject* object = platform::ProcessObject::ForExisting(static_cast<pid_t>(processId));
    return object == nullptr ? nullptr : platform::RegisterHandle(object);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    // The calling process ends at once through _exit, skipping atexit handlers and destructors; a
    // parent sees only the low 8 bits of exitCode.
    if (process == kCurrentProcess)
        ::_exit(static_cast<int>(exitCode));
    return WithProcess(process, [&](platform::ProcessObject& object) { return object.Terminate(exitCode); });
}

HANDLE GetCurrentProcess()
{
    // The pseudo-handle is not registered and needs no closing.
    return kCurrentProcess;
}
