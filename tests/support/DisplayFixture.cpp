#include "tests/support/DisplayFixture.h"

#include "tests/support/TestSupport.h"
#include "tests/support/Waiting.h"
#include "tests/support/XServer.h"

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace e2e
{
void DisplayFixture::SetUp()
{
    // GTEST_SKIP returns from SetUp, so the tools are checked only once the server is there, and
    // the test body is skipped too.
    if (!XServer::Ensure())
        GTEST_SKIP() << "Xvfb is not installed";
    for (const std::string& tool : m_tools)
    {
        // Every listed tool must be present; the first one missing skips the test and is named in
        // the skip message.
        if (!XServer::HasTool(tool.c_str()))
            GTEST_SKIP() << tool << " is missing";
    }
}

std::string DisplayFixture::ShotPath(const char* name)
{
    return testsupport::Join(testsupport::TestRoot(), std::string(name) + ".png");
}

POINT DisplayFixture::WindowOrigin(const std::string& window)
{
    std::istringstream shell(XServer::Output("xdotool getwindowgeometry --shell " + window));
    POINT origin{-1, -1};
    for (std::string line; std::getline(shell, line);)
    {
        // rfind at position 0 tests only for the prefix, so "X=120" sets x to 120. A coordinate
        // missing from the output stays -1.
        if (line.rfind("X=", 0) == 0)
            origin.x = std::atoi(line.c_str() + 2);
        else if (line.rfind("Y=", 0) == 0)
            origin.y = std::atoi(line.c_str() + 2);
    }
    return origin;
}

bool DisplayFixture::WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    // A look mostly runs a command against the display: one every 20 ms is plenty.
    return static_cast<bool>(
        testsupport::WaitUntil(done, std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(20)));
}
} // namespace e2e
