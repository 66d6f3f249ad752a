/*
 * Spawns a program as a child with a pipe on its stdin and, unless output is shared, a pipe from
 * its stdout, then tracks the child until it is reaped. StartProgram sets the pid and descriptors
 * that the other methods use, and ReadLine keeps partial output in m_pending between calls. Reap
 * records the wait status once; after that, Kill and further waits leave the pid alone. The
 * destructor kills and reaps a child that is still running.
 */
#include "tests/support/ChildProcess.h"

#include "tests/support/Deadline.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Waiting.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport
{
namespace
{
std::string NameOf(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

// The test's environment (unless only the given one is wanted) with the setup's changes.
std::vector<std::string> ChildEnvironment(const ChildSetup& setup)
{
    std::vector<std::string> entries;
    // The loop condition also tests onlyGivenEnvironment, so with that flag set no inherited entry
    // is copied.
    for (char** entry = environ; !setup.onlyGivenEnvironment && *entry != nullptr; ++entry)
    {
        bool changed = false;
        for (const std::string& change : setup.environment)
            changed = changed || NameOf(change) == NameOf(*entry);
        if (!changed)
            entries.emplace_back(*entry);
    }
    for (const std::string& change : setup.environment)
    {
        // Only changes that contain '=' are added, so a bare name removes its variable outright.
        if (change.find('=') != std::string::npos)
            entries.push_back(change);
    }
    return entries;
}

// argv and envp for posix_spawn: the texts' own characters, ending in a null pointer.
std::vector<char*> PointerList(std::vector<std::string>& texts)
{
    // One extra slot stays null to end the list. The pointers stay valid only while texts is alive
    // and unchanged.
    std::vector<char*> pointers(texts.size() + 1, nullptr);
    std::transform(texts.begin(), texts.end(), pointers.begin(),
                   [](std::string& text) { return text.data(); });
    return pointers;
}
} // namespace

ChildProcess::~ChildProcess()
{
    if (m_running)
    {
        Kill(SIGKILL);
        // Waiting after SIGKILL reaps the child, so it does not linger as a zombie.
        Wait();
    }
    CloseStdin();
    if (m_stdout >= 0)
        ::close(m_stdout);
}

bool ChildProcess::Start(const std::string& helper, const std::vector<std::string>& args,
                         const ChildSetup& setup)
{
    return StartProgram(Join(TestBinaryDir(), helper), args, setup);
}

bool ChildProcess::StartProgram(const std::string& program, const std::vector<std::string>& args,
                                const ChildSetup& setup)
{
    int in[2];
    int out[2] = {-1, -1};
    // O_CLOEXEC keeps the parent's pipe ends out of the child; the child still gets stdin, because
    // dup2 clears the flag on the new descriptor.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return false;
    if (!setup.shareOutput && ::pipe2(out, O_CLOEXEC) != 0)
    {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    if (!setup.shareOutput)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> argTexts{program};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = ChildEnvironment(setup);
    const std::vector<char*> argv = PointerList(argTexts);
    const std::vector<char*> envp = PointerList(envTexts);
    // posix_spawn returns once the child runs the program (or has failed to).
    const auto spawn = program.find('/') == std::string::npos ? ::posix_spawnp : ::posix_spawn;
    const int rc = spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    if (out[1] >= 0)
        ::close(out[1]);
    m_stdin = in[1];
    // With shared output, out stays {-1, -1}, so m_stdout is -1 and ReadLine returns an empty line
    // at once.
    m_stdout = out[0];
    m_running = rc == 0;
    m_status = -1;
    if (rc != 0)
        m_pid = -1;
    return rc == 0;
}

std::string ChildProcess::ReadLine(int timeoutMs)
{
    // Blocks in poll() on the pipe until output comes, rather than looking at it again and again.
    const Deadline deadline{std::chrono::milliseconds(timeoutMs)};
    for (;;)
    {
        // A line already buffered is returned without waiting; its newline is consumed and not
        // returned.
        const size_t lineEnd = m_pending.find('\n');
        if (lineEnd != std::string::npos)
        {
            std::string line = m_pending.substr(0, lineEnd);
            m_pending.erase(0, lineEnd + 1);
            return line;
        }
        const int left = deadline.LeftMs();
        pollfd pfd{m_stdout, POLLIN, 0};
        // An empty result covers a timeout, no pipe, end of file or a failed poll. Bytes without a
        // newline stay in m_pending for the next call.
        if (m_stdout < 0 || left <= 0 || ::poll(&pfd, 1, left) <= 0)
            return {};
        char buffer[256];
        const ssize_t n = ::read(m_stdout, buffer, sizeof(buffer));
        if (n <= 0)
            return {};
        m_pending.append(buffer, static_cast<size_t>(n));
    }
}

void ChildProcess::CloseStdin()
{
    if (m_stdin >= 0)
        ::close(m_stdin);
    m_stdin = -1;
}

void ChildProcess::Kill(int signal)
{
    if (m_running)
        ::kill(m_pid, signal);
}

bool ChildProcess::Reap(int options)
{
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, which leaves m_running true. The
    // status is kept only when the reaped pid matches.
    if (m_running && ::waitpid(m_pid, &status, options) == m_pid)
    {
        m_running = false;
        m_status = status;
    }
    return !m_running;
}

int ChildProcess::Wait()
{
    return Reap(0) ? m_status : -1;
}

int ChildProcess::WaitFor(int timeoutMs)
{
    // Each look reaps without blocking, so a child that is still running after timeoutMs yields -1
    // and stays unreaped.
    return WaitUntil([this] { return Reap(WNOHANG); }, std::chrono::milliseconds(timeoutMs)) ? m_status : -1;
}

bool ChildProcess::IsRunning()
{
    return !Reap(WNOHANG);
}

int ExitCode(int status)
{
    if (status == -1)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child killed by a signal gives 128 plus the signal number, as shells report it: SIGKILL
    // (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int RunHelperProgram(const std::string& name, const std::vector<std::string>& args)
{
    ChildProcess child;
    if (!child.Start(name, args, ChildSetup{.shareOutput = true}))
        return -1;
    child.CloseStdin(); // a helper that reads its input meets its end at once
    const int status = child.Wait();
    // Unlike ExitCode, a helper killed by a signal gives -1 here.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace testsupport
