#pragma once
// The mouse capture of one top-level window as a grab of the display's pointer, so that input
// outside the window still reaches it. A window that never takes the focus (a menu) grabs the
// keyboard instead, so that its keys reach it wherever the focus is, and leaves the pointer
// free: it hears of presses anywhere from the display's raw events, and a press that lands on
// no window of this process ends its capture while the press goes, untouched, to the window
// under the pointer (another program's), as it would without the capture. A press on a window
// of this process comes as that window's own input. A grab the display refuses, or breaks for
// another program, ends the capture: the holder hears WM_CAPTURECHANGED as when it releases it.
// A window shown but not yet on the screen (its map waits for the window manager) is grabbed
// once the display maps it.

#include "platform/WinTypes.h"

#include <gtk/gtk.h>

namespace platform
{
class InputGrab
{
public:
    explicit InputGrab(HWND hwnd) : m_hwnd(hwnd) {}

    void Connect(GtkWidget* widget);
    // Grabs for the capture just given to the window or one of its children. UI thread only.
    void Take();

private:
    void Lost();
    static bool HoldsCapture(HWND hwnd);
    static void EndCapture(HWND hwnd);
    // A press on no window of ours while hwnd's capture leaves the pointer free.
    static void PressedElsewhere(HWND hwnd, GdkSeat* seat);

    static gboolean OnMap(GtkWidget*, GdkEvent*, gpointer self) noexcept;
    static gboolean OnBroken(GtkWidget*, GdkEventGrabBroken* event, gpointer self) noexcept;

    HWND m_hwnd;
    GtkWidget* m_widget = nullptr;
    bool m_whenMapped = false;
};
} // namespace platform
