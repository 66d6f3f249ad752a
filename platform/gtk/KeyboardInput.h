#pragma once
// Keyboard input of one native window as Windows messages: WM_KEYDOWN/WM_KEYUP (WM_SYS* with
// Alt) with virtual keys, and WM_CHAR for each character an input method commits, so that
// composed text (Chinese through an input method) arrives as typed characters. The window's one
// input context composes for every control of the window: WM_IME_STARTCOMPOSITION,
// WM_IME_COMPOSITION and WM_IME_ENDCOMPOSITION tell the window of the text being composed
// (read back with Composition), and the candidate list stands under the caret that the
// control gives with SetCaret.

#include "platform/Window.h"

#include "platform/Owned.h"

#include <gtk/gtk.h>

#include <optional>
#include <set>
#include <string>

namespace platform
{
class KeyboardInput
{
public:
    explicit KeyboardInput(HWND hwnd);
    ~KeyboardInput();
    KeyboardInput(const KeyboardInput&) = delete;
    KeyboardInput& operator=(const KeyboardInput&) = delete;

    void Connect(GtkWidget* widget);
    void Realized(GdkWindow* window);
    void Focused(bool in);
    // The caret of the control that takes the composition, in client coordinates.
    void SetCaret(const RECT& caret);
    // The window moved on the screen: the candidate list follows the caret.
    void Moved();
    // The text being composed and the caret's place in it; false when nothing is.
    bool Composition(std::wstring& text, int& cursor) const;

private:
    void Pressed(const GdkEventKey& event);
    void Released(const GdkEventKey& event);
    void Committed(const char* text);
    void PostChars(const std::u32string& text);

    // GTK's handlers: each one catches what the window procedures throw.
    static gboolean OnPress(GtkWidget*, GdkEventKey* event, gpointer self) noexcept;
    static gboolean OnRelease(GtkWidget*, GdkEventKey* event, gpointer self) noexcept;
    static void OnCommit(GtkIMContext*, gchar* text, gpointer self) noexcept;
    static void OnPreeditStart(GtkIMContext*, gpointer self) noexcept;
    static void OnPreeditChanged(GtkIMContext*, gpointer self) noexcept;
    static void OnPreeditEnd(GtkIMContext*, gpointer self) noexcept;

    HWND m_hwnd;
    GObjectPtr<GtkIMContext> m_im;
    // Characters committed while a key press is being filtered: they follow its WM_KEYDOWN.
    bool m_collecting = false;
    std::u32string m_collected;
    // Hardware key codes now down, for the "previously down" bit of repeats.
    std::set<guint16> m_down;
    bool m_composing = false;
    std::wstring m_preedit;
    int m_preeditCursor = 0;
    std::optional<GdkRectangle> m_caret;
};
} // namespace platform
