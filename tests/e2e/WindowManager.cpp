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
    // Openbox claims the screen (its check window) before it has read its theme and taken over
    // the windows already there; the client list is set once that is done.
    m_running = DisplayFixture::WaitUntil(
        [] {
            const std::string root = XServer::Output("xprop -root _NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST");
            return root.find("_NET_SUPPORTING_WM_CHECK(WINDOW)") != std::string::npos &&
                   root.find("_NET_CLIENT_LIST(WINDOW)") != std::string::npos;
        },
        10000);
}

WindowManager::~WindowManager()
{
    if (!m_pid.empty())
        XServer::Run("kill " + m_pid);
}
} // namespace e2e
