#pragma once
// The input method of a window, as Win32's IMM shows it: where the candidate list and the
// composition stand (client coordinates of the window's top-level window), and the text being
// composed. The GTK backend gives the place to the window's GTK input context and reads the
// composition from it; headless there is no input method: the places are kept nowhere and no
// composition is ever in progress.
//
// The window hears of a composition through WM_IME_STARTCOMPOSITION (posted when one starts),
// WM_IME_COMPOSITION (lParam GCS_COMPSTR | GCS_CURSORPOS, each time its text changes) and
// WM_IME_ENDCOMPOSITION; the text the input method commits still arrives as WM_CHAR.

#include "platform/WinTypes.h"

struct HIMC__;
using HIMC = HIMC__*;

constexpr DWORD CFS_DEFAULT = 0x0000;
constexpr DWORD CFS_RECT = 0x0001;
constexpr DWORD CFS_POINT = 0x0002;
constexpr DWORD CFS_CANDIDATEPOS = 0x0040;
constexpr DWORD CFS_EXCLUDE = 0x0080;

constexpr DWORD GCS_COMPSTR = 0x0008;
constexpr DWORD GCS_CURSORPOS = 0x0080;
constexpr DWORD GCS_RESULTSTR = 0x0800;

constexpr LONG IMM_ERROR_NODATA = -1;
constexpr LONG IMM_ERROR_GENERAL = -2;

struct CANDIDATEFORM
{
    DWORD dwIndex;
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;
};
using LPCANDIDATEFORM = CANDIDATEFORM*;

struct COMPOSITIONFORM
{
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;
};
using LPCOMPOSITIONFORM = COMPOSITIONFORM*;

// The input context of hwnd's top-level window; NULL for a window that does not exist.
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
// CFS_EXCLUDE: the list stands next to rcArea (the caret) without covering it; CFS_CANDIDATEPOS
// and CFS_POINT: its top left corner at ptCurrentPos. Only list 0 exists.
BOOL ImmSetCandidateWindow(HIMC context, LPCANDIDATEFORM form);
// Accepted for any style: the control that takes the composition shows it in place itself.
BOOL ImmSetCompositionWindow(HIMC context, LPCOMPOSITIONFORM form);
// GCS_COMPSTR: the text being composed, copied into buffer (bufferBytes of it; 0 asks for the
// size), answer its size in bytes; GCS_CURSORPOS: the caret's place in it, in characters.
// IMM_ERROR_NODATA when nothing is being composed (GCS_RESULTSTR always: the result comes as
// WM_CHAR).
LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bufferBytes);
