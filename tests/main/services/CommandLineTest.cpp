// The main program's one switch: exactly "-run update" turns the update check off.
#include "main/services/CommandLine.h"

#include <gtest/gtest.h>

// ParseCommandLine returns false, which turns the update check off, only when the words after the
// program are exactly -run and update.
TEST(CommandLine, OnlyTheExactTwoWordsTurnTheUpdateCheckOff)
{
    // Quotes around the program path or around update still yield the same words, so the check
    // stays off.
    EXPECT_FALSE(ParseCommandLine(L"/opt/pictavo/Pictavo -run update"));
    EXPECT_FALSE(ParseCommandLine(L"\"/opt/pictavo dir/Pictavo\" -run \"update\""));
    EXPECT_FALSE(ParseCommandLine(L"Pictavo -run  update")) << "spaces only separate words";

    // Each of these keeps the check on: wrong case, a missing dash, an extra word, both words
    // quoted as one, a blank inside the quotes, or an empty line.
    for (const wchar_t* normal : {L"Pictavo", L"Pictavo -run", L"Pictavo update", L"Pictavo -RUN update",
                                  L"Pictavo -run Update", L"Pictavo run update", L"Pictavo -run update now",
                                  L"Pictavo \"-run update\"", L"Pictavo -run \"update \"", L""})
        EXPECT_TRUE(ParseCommandLine(normal)) << testing::PrintToString(std::wstring(normal));
}
