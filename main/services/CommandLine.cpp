/*
 * Splits the command line into arguments and reports whether this start may run the update check.
 */
#include "main/services/CommandLine.h"

#include "platform/Process.h"

#include <cwchar>

bool ParseCommandLine(LPCWSTR commandLine)
{
    bool checkUpdate = true;
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine, &count);
    if (args == nullptr)
        return checkUpdate;
    if (count == 3 && std::wcscmp(args[1], L"-run") == 0 && std::wcscmp(args[2], L"update") == 0)
        checkUpdate = false;
    // The argument array is one block that must be released with LocalFree.
    LocalFree(reinterpret_cast<HLOCAL>(args));
    return checkUpdate;
}
