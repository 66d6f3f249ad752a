#pragma once
// The mouse capture of one top-level window as a grab of the display's pointer, and of the
// keyboard too for a window that never takes the focus (a menu), so that its keys reach it
// wherever the focus is. A grab the display refuses, or breaks for another program, ends the
// capture: the holder hears WM_CAPTURECHANGED as when it releases it. A window shown but not yet
// on the screen (its map waits for the window manager) is grabbed once the display maps it.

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
    bool HoldsCapture() const;

    static gboolean OnMap(GtkWidget*, GdkEvent*, gpointer self) noexcept;
    static gboolean OnBroken(GtkWidget*, GdkEventGrabBroken* event, gpointer self) noexcept;

    HWND m_hwnd;
    GtkWidget* m_widget = nullptr;
    bool m_whenMapped = false;
};
} // namespace platform
