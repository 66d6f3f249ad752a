// The one table of output types: numbers, extensions and option names.

#include "main/convert/OutputType.h"

namespace
{
// Indexed by the type number, so the order is the stored numbering: 0 png, 1 jpg, 2 bmp.
constexpr OutputType kOutputTypes[OUTPUT_TYPE_COUNT] = {
    {L"png", L"radio_png"},
    {L"jpg", L"radio_jpg"},
    {L"bmp", L"radio_bmp"},
};
} // namespace

const OutputType* FindOutputType(int outType)
{
    // Negative or too large numbers give null instead of reading outside the table.
    return outType >= 0 && outType < OUTPUT_TYPE_COUNT ? &kOutputTypes[outType] : nullptr;
}

const wchar_t* OutputExtension(int outType)
{
    const OutputType* type = FindOutputType(outType);
    return type != nullptr ? type->extension : L"";
}

int OutputTypeOfOption(std::wstring_view optionName)
{
    for (int outType = 0; outType < OUTPUT_TYPE_COUNT; ++outType)
    {
        if (optionName == kOutputTypes[outType].optionName)
            return outType;
    }
    // No option name matched; the comparison is exact and case-sensitive.
    return -1;
}
