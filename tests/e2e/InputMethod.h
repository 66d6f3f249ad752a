#pragma once
// A real input method for one test: a session bus and ibus-daemon of its own (in the test's
// HOME and XDG_RUNTIME_DIR) with the wubi table as the active engine, on the test display. A
// program started with Environment() composes through it. Both daemons end with the object.

#include "platform/WinTypes.h"
#include "tests/support/ChildProcess.h"

#include <string>

namespace e2e
{
class InputMethod
{
public:
    InputMethod() = default;
    ~InputMethod();
    InputMethod(const InputMethod&) = delete;
    InputMethod& operator=(const InputMethod&) = delete;

    // False, with the reason in Error(), when ibus or the table is missing or does not come up
    // within timeoutMs.
    bool Start(int timeoutMs);
    const std::string& Error() const { return m_error; }
    // Variables that send a GTK program's keys through this input method, for a shell command.
    static std::string Environment();
    // The screen rectangle of the candidate list while it is shown; false while it is not.
    static bool CandidateList(RECT& where);

private:
    bool Choose(int timeoutMs);
    bool Fail(const std::string& why);

    testsupport::ChildProcess m_bus;
    testsupport::ChildProcess m_daemon;
    std::string m_address;
    std::string m_error;
};
} // namespace e2e
