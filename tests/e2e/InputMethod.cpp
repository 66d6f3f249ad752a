#include "tests/e2e/InputMethod.h"

#include "tests/support/DisplayFixture.h"
#include "tests/support/XServer.h"

#include <csignal>
#include <cstdlib>
#include <sstream>

namespace e2e
{
namespace
{
constexpr const char* kEngine = "table:wubi-jidian86";

// The geometry of an X window as xdotool gives it.
bool Geometry(const std::string& window, RECT& where)
{
    std::istringstream shell(XServer::Output("xdotool getwindowgeometry --shell " + window));
    int x = 0, y = 0, width = 0, height = 0, found = 0;
    for (std::string line; std::getline(shell, line);)
    {
        for (auto [name, value] : {std::pair{"X=", &x}, {"Y=", &y}, {"WIDTH=", &width}, {"HEIGHT=", &height}})
        {
            if (line.rfind(name, 0) == 0)
            {
                *value = std::atoi(line.c_str() + std::char_traits<char>::length(name));
                ++found;
            }
        }
    }
    where = RECT{x, y, x + width, y + height};
    return found == 4;
}
} // namespace

InputMethod::~InputMethod()
{
    // ibus-daemon ends the panel and the engines it started; the bus goes last.
    if (m_daemon.IsRunning())
    {
        XServer::Run("ibus exit");
        if (m_daemon.WaitFor(5000) == -1)
            m_daemon.Kill(SIGKILL);
    }
    m_bus.Kill(SIGTERM);
}

bool InputMethod::Start(int timeoutMs)
{
    for (const char* tool : {"ibus-daemon", "ibus", "dbus-daemon"})
    {
        if (!XServer::HasTool(tool))
            return Fail(std::string(tool) + " is missing");
    }
    if (!m_bus.StartProgram("dbus-daemon", {"--session", "--nofork", "--print-address=1"}) ||
        (m_address = m_bus.ReadLine(timeoutMs)).empty())
        return Fail("the session bus did not start");
    if (!m_daemon.StartProgram(
            "ibus-daemon", {"--replace", "--xim"},
            {.environment = {"DBUS_SESSION_BUS_ADDRESS=" + m_address}, .shareOutput = true}))
        return Fail("ibus-daemon did not start");
    // The panel, which shows the candidate list, chooses the first engine of its own list once
    // it is up. The table is chosen only after that: a choice that cancels the panel's leaves
    // the panel without an engine, and it ends at the first candidate list it shows.
    if (!DisplayFixture::WaitUntil([&] { return XServer::Run("ibus engine"); }, timeoutMs))
        return Fail("the panel of ibus chose no engine");
    return Choose(timeoutMs);
}

bool InputMethod::Choose(int timeoutMs)
{
    const std::string choose = std::string("ibus engine ") + kEngine;
    if (!DisplayFixture::WaitUntil(
            [&] { return XServer::Run(choose) && XServer::Output("ibus engine").rfind(kEngine, 0) == 0; },
            timeoutMs))
        return Fail(std::string("ibus did not take the engine ") + kEngine);
    return true;
}

bool InputMethod::Fail(const std::string& why)
{
    m_error = why;
    return false;
}

std::string InputMethod::Environment()
{
    // GTK's ibus module finds the daemon through HOME and DISPLAY: the program needs no bus.
    return "GTK_IM_MODULE=ibus";
}

bool InputMethod::CandidateList(RECT& where)
{
    // The panel's other windows are never shown, or only a few pixels tall.
    std::istringstream windows(XServer::Output("xdotool search --onlyvisible --classname '^ibus-ui-gtk3$'"));
    for (std::string window; std::getline(windows, window);)
    {
        if (!window.empty() && Geometry(window, where) && where.bottom - where.top >= 40)
            return true;
    }
    return false;
}
} // namespace e2e
