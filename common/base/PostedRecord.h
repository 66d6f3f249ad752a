#pragma once
// A heap record that crosses to a window's thread in a posted message's wParam. The sender
// gives it up with PostRecord, the window procedure owns it again with TakeRecord; a record
// whose post failed is freed by PostRecord, and one whose message is thrown away unread (its
// window was destroyed, its thread ended, before the message was read) is freed then, so every
// record has exactly one owner.

#include "platform/Messages.h"

#include <memory>

namespace postedrecord
{
using Deleter = void (*)(void* record);
// The record travels with message until its receiver takes it (Delist) or the message is
// dropped unread, when deleter frees it.
void Enlist(void* record, UINT message, Deleter deleter);
void Delist(void* record);
} // namespace postedrecord

// PostMessageW with record as wParam; false (and the record freed) when the post failed.
template <typename T> bool PostRecord(HWND window, UINT message, std::unique_ptr<T> record)
{
    T* const raw = record.get();
    // Listed before the post: the receiver may take it on its own thread at once.
    postedrecord::Enlist(
        raw, message, +[](void* dropped) { delete static_cast<T*>(dropped); });
    if (!::PostMessageW(window, message, reinterpret_cast<WPARAM>(raw), 0))
    {
        postedrecord::Delist(raw);
        return false;
    }
    static_cast<void>(record.release()); // the receiver's now
    return true;
}

// The record a PostRecord message carries; empty for a null wParam. Taken once, by the receiver.
template <typename T> [[nodiscard]] std::unique_ptr<T> TakeRecord(WPARAM wParam)
{
    if (wParam != 0)
        postedrecord::Delist(reinterpret_cast<void*>(wParam));
    return std::unique_ptr<T>(reinterpret_cast<T*>(wParam));
}
