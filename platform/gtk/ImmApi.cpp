// ImmGetContext and the calls on its context: an input context stands for the top-level window
// that holds the window asked about, whose display backend keeps the real one.
#include "platform/Imm.h"
#include "platform/WinError.h"
#include "platform/Window.h"

#include <cstring>
#include <string>

namespace
{
HWND WindowOf(HIMC context)
{
    const auto hwnd = reinterpret_cast<HWND>(context);
    return hwnd != nullptr && IsWindow(hwnd) ? hwnd : nullptr;
}

// The caret as a rectangle: a point is a caret without width or height.
BOOL PlaceCaret(HIMC context, const RECT& caret)
{
    HWND hwnd = WindowOf(context);
    if (hwnd == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    platform::GetWindowBackend().SetImeCaret(hwnd, caret);
    return TRUE;
}
} // namespace

HIMC ImmGetContext(HWND hwnd)
{
    HWND root = hwnd != nullptr && IsWindow(hwnd) ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    return reinterpret_cast<HIMC>(root);
}

BOOL ImmReleaseContext(HWND, HIMC context)
{
    return context != nullptr ? TRUE : FALSE;
}

BOOL ImmSetCandidateWindow(HIMC context, LPCANDIDATEFORM form)
{
    if (form == nullptr || form->dwIndex != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (form->dwStyle == CFS_EXCLUDE)
        return PlaceCaret(context, form->rcArea);
    const POINT at = form->ptCurrentPos;
    return PlaceCaret(context, RECT{at.x, at.y, at.x, at.y});
}

BOOL ImmSetCompositionWindow(HIMC context, LPCOMPOSITIONFORM form)
{
    if (form == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The candidate list follows the composition only where no caret to avoid was given; the
    // composition itself is shown by the control, in place.
    return WindowOf(context) != nullptr ? TRUE : FALSE;
}

LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bufferBytes)
{
    HWND hwnd = WindowOf(context);
    if (hwnd == nullptr)
        return IMM_ERROR_GENERAL;
    std::wstring text;
    int cursor = 0;
    if (!platform::GetWindowBackend().ReadComposition(hwnd, text, cursor))
        return IMM_ERROR_NODATA;
    if (index == GCS_CURSORPOS)
        return cursor;
    if (index != GCS_COMPSTR)
        return IMM_ERROR_NODATA;
    const auto size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (bufferBytes == 0)
        return static_cast<LONG>(size);
    if (buffer == nullptr || bufferBytes < size)
        return IMM_ERROR_GENERAL;
    std::memcpy(buffer, text.data(), size);
    return static_cast<LONG>(size);
}
