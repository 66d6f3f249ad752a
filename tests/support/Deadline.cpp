/*
 * The end time is fixed from the steady clock when the Deadline is made, so wall-clock changes do
 * not move it. LeftMs rounds down and clamps to 0.
 */
#include "tests/support/Deadline.h"

#include <algorithm>

namespace testsupport
{
Deadline::Deadline(std::chrono::milliseconds limit) : m_end(std::chrono::steady_clock::now() + limit) {}

bool Deadline::Passed() const
{
    return std::chrono::steady_clock::now() >= m_end;
}

int Deadline::LeftMs() const
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}
} // namespace testsupport
