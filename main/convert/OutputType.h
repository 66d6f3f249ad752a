#pragma once
// The output types a conversion can write, by the number the skin's options, the rows' combos
// and the items keep (0 png, 1 jpg, 2 bmp; stored and shared, so the numbers never change).
// Each type has its file extension, which is also the word the converter is given: the driver
// writes the format the output path's extension names. Each tab's option of a type is named
// "<tab prefix>" + its option name ("nc_radio_png", ...).

#include <string_view>

struct OutputType
{
    // Ends the output path ("photo.png") and so names the format written.
    const wchar_t* extension;
    // The option's name after the tab's prefix.
    const wchar_t* optionName;
};

// How many output types there are; the numbers run from 0 below it.
constexpr int OUTPUT_TYPE_COUNT = 3;

// The output type of a number, or null for a number no type has.
const OutputType* FindOutputType(int outType);
// The extension of an output type ("png", "jpg", "bmp"); empty for a number no type has.
const wchar_t* OutputExtension(int outType);
// The output type whose option name the text is (without the tab's prefix), or -1.
int OutputTypeOfOption(std::wstring_view optionName);
