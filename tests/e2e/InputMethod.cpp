#include "tests/e2e/InputMethod.h"

#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/XServer.h"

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
        {
            m_error = std::string(tool) + " is missing";
            return false;
        }
    }
    if (!m_bus.StartProgram("dbus-daemon", {"--session", "--nofork", "--print-address=1"}) ||
        (m_address = m_bus.ReadLine(timeoutMs)).empty())
    {
        m_error = "the session bus did not start";
        return false;
    }
    if (!m_daemon.StartProgram(
            "ibus-daemon", {"--replace", "--xim"},
            {.environment = {"DBUS_SESSION_BUS_ADDRESS=" + m_address}, .shareOutput = true}))
    {
        m_error = "ibus-daemon did not start";
        return false;
    }
    // The engine can be chosen once the daemon answers; it is active once it says so.
    const std::string choose = std::string("ibus engine ") + kEngine;
    if (!DisplayTest::WaitUntil(
            [&] { return XServer::Run(choose) && XServer::Output("ibus engine").rfind(kEngine, 0) == 0; },
            timeoutMs))
    {
        m_error = std::string("ibus did not take the engine ") + kEngine;
        return false;
    }
    return true;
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
