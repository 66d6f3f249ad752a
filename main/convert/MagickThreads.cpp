#include "main/convert/MagickThreads.h"

#include <wand/MagickWand.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace
{
// The longer side of a 12-megapixel photo, for which the start limit was chosen.
constexpr size_t kPhotoSide = 4000;

std::mutex g_lock;
std::multiset<size_t> g_asked; // the limits the running commands asked for
size_t g_start = 0;            // the limit before the first command lowered it

// With g_lock held.
void Apply()
{
    const size_t limit = g_asked.empty() ? g_start : *g_asked.begin();
    (void)SetMagickResourceLimit(ThreadResource, static_cast<MagickSizeType>(limit));
}
} // namespace

size_t MagickThreads::LimitFor(size_t longerSide, size_t start)
{
    if (longerSide <= kPhotoSide)
        return start;
    return std::max<size_t>({start * kPhotoSide / longerSide, start / 4, 1});
}

MagickThreads::Command::Command(size_t width, size_t height)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_asked.empty())
        g_start = static_cast<size_t>(GetMagickResourceLimit(ThreadResource));
    const size_t limit = LimitFor(std::max(width, height), g_start);
    if (width == 0 || height == 0 || limit >= g_start)
        return;
    m_limit = limit;
    g_asked.insert(limit);
    Apply();
}

MagickThreads::Command::~Command()
{
    if (m_limit == 0)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    g_asked.erase(g_asked.find(m_limit));
    Apply();
}
