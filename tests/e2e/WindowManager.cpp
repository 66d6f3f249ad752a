#include "tests/e2e/WindowManager.h"

#include "tests/support/DisplayFixture.h"
#include "tests/support/XServer.h"

namespace e2e
{
WindowManager::WindowManager()
{
    m_pid = XServer::Output("openbox --sm-disable >/dev/null 2>&1 & echo $!");
    while (!m_pid.empty() && m_pid.back() == '\n')
        m_pid.pop_back();
    m_running = DisplayFixture::WaitUntil(
        [] {
            return XServer::Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                   std::string::npos;
        },
        10000);
}

WindowManager::~WindowManager()
{
    if (!m_pid.empty())
        XServer::Run("kill " + m_pid);
}
} // namespace e2e
