/*
 * Expands a frame list value into draw infos. The text before the first "|" is the name pattern
 * and the digits after it give the count; each frame gets the pattern with its first "%d" replaced
 * by its number, counting from 1.
 */
#include "main/controls/FrameList.h"

#include <cwctype>

namespace
{
unsigned ReadCount(const std::wstring& text)
{
    unsigned count = 0;
    for (const wchar_t ch : text)
    {
        if (!std::iswdigit(ch))
            break;
        count = count * 10 + static_cast<unsigned>(ch - L'0');
        // Capping after every digit keeps the count from overflowing: "99999" stops at 256 on its
        // third digit.
        if (count > kMaxFrames)
            return kMaxFrames;
    }
    return count;
}
} // namespace

std::vector<DuiLib::TDrawInfo> ParseFrameList(const std::wstring& value)
{
    std::vector<DuiLib::TDrawInfo> frames;
    const size_t bar = value.find(L'|');
    if (bar == std::wstring::npos)
        return frames;
    const std::wstring pattern = value.substr(0, bar);
    const size_t mark = pattern.find(L"%d");
    const unsigned count = ReadCount(value.substr(bar + 1));
    for (unsigned i = 1; i <= count; ++i)
    {
        std::wstring name = pattern;
        if (mark != std::wstring::npos)
            name.replace(mark, 2, std::to_wstring(i));
        DuiLib::TDrawInfo frame;
        frame.Parse(name.c_str());
        frames.push_back(frame);
    }
    return frames;
}
