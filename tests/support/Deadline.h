#pragma once
// A time limit counted from the moment it is made, for a wait that blocks in the kernel with a
// limit of its own (poll on a pipe, a message wait) rather than polling a condition; a condition
// that can be looked at is waited for with WaitUntil or PumpUntil (Waiting.h).

#include <chrono>

namespace testsupport
{
class Deadline
{
public:
    explicit Deadline(std::chrono::milliseconds limit);

    bool Passed() const;
    // The whole milliseconds left, 0 once passed: the time limit for the next blocking call.
    int LeftMs() const;

private:
    std::chrono::steady_clock::time_point m_end;
};
} // namespace testsupport
