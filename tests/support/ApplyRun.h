#pragma once
// The real updater applying a package of version 2.0.0.0 to an install, run so that a test can
// act while the apply is half done: stopped (SIGSTOP) or killed at a step of its apply through
// the updater's test checkpoints, then resumed. The package holds the files of MakePackageTree
// and any further files asked for; its Pictavo is a text, so the Pictavo the updater starts once
// it is done does not run and can hold no file of the install.

#include "tests/support/ChildProcess.h"

#include <csignal>

#include <string>
#include <vector>

namespace updatekit
{
class ApplyRun
{
public:
    // The package in install's UpdatePackage (its tree made in work/package) and the updater's
    // temporary copy in work/PictavoUpdate, as Pictavo leaves them for a hand-over.
    ApplyRun(const std::string& install, const std::string& work,
             const std::vector<std::string>& extraFiles = {});

    // Starts the updater on the install without a display, its temporary folder work/; at is
    // "PICTAVO_TEST_STOP_AT=n" or "PICTAVO_TEST_KILL_AT=n".
    bool Start(const std::string& at);
    // Whether the updater is stopped now (at its checkpoint).
    bool Stopped() const;
    void Resume() { m_updater.Kill(SIGCONT); }
    // The updater's exit code, or -1 when it did not end within 30 s (a hung updater fails the
    // test instead of holding it).
    int End();

private:
    std::string m_install;
    std::string m_work;
    testsupport::ChildProcess m_updater;
};
} // namespace updatekit
