#pragma once
// A window manager (openbox) on the test display for as long as the object lives.

#include <string>

namespace e2e
{
class WindowManager
{
public:
    // Starts it and waits until it manages the screen.
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Running() const { return m_running; }

private:
    std::string m_pid;
    bool m_running = false;
};
} // namespace e2e
