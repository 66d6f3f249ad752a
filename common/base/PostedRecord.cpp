#include "common/base/PostedRecord.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace
{
struct Travel
{
    UINT message;
    postedrecord::Deleter deleter;
};

struct Travelling
{
    std::mutex lock;
    std::unordered_map<void*, Travel> records;
    std::atomic<platform::DroppedMessageHandler> previous{nullptr};
};

Travelling& State()
{
    static Travelling* const state = new Travelling; // used by threads that end after exit
    return *state;
}

// The platform throws a message away unread: a record travelling with it is freed here; any
// other message goes on to the handler installed before.
void FreeDropped(const MSG& msg)
{
    Travelling& state = State();
    void* const record = reinterpret_cast<void*>(msg.wParam);
    postedrecord::Deleter deleter = nullptr;
    {
        std::lock_guard guard(state.lock);
        const auto found = state.records.find(record);
        if (found != state.records.end() && found->second.message == msg.message)
        {
            deleter = found->second.deleter;
            state.records.erase(found);
        }
    }
    if (deleter != nullptr)
        deleter(record);
    else if (const platform::DroppedMessageHandler previous = state.previous.load())
        previous(msg);
}
} // namespace

namespace postedrecord
{
void Enlist(void* record, UINT message, Deleter deleter)
{
    Travelling& state = State();
    // Installed by the first record a program posts: only programs that post records need it.
    static const bool installed = (state.previous = platform::SetDroppedMessageHandler(&FreeDropped), true);
    static_cast<void>(installed);
    std::lock_guard guard(state.lock);
    state.records[record] = Travel{message, deleter};
}

void Delist(void* record)
{
    Travelling& state = State();
    std::lock_guard guard(state.lock);
    state.records.erase(record);
}
} // namespace postedrecord
