/*
 * Turns GDK key events and a GTK input method context into the window's keyboard and IME messages.
 * Each press is first filtered through the input method. Text committed during that filtering is
 * held back and posted as WM_CHAR after the key's WM_KEYDOWN. Text committed at any other time is
 * posted at once. Preedit signals update the composition state that Composition reads back, and
 * each one posts the matching WM_IME_* message. A set of hardware codes that are down marks
 * auto-repeats.
 */
#include "platform/gtk/KeyboardInput.h"

#include "platform/Imm.h"
#include "platform/Utf.h"
#include "platform/gtk/KeyMap.h"

#include <gdk/gdkkeysyms.h>

namespace platform
{
namespace
{
// The virtual key of a key event: its own keyval, else the one it has without modifiers
// (Shift+1 is still the key '1').
int VirtualKeyOfEvent(const GdkEventKey& event)
{
    // A keyval with no virtual key of its own falls back to the keyval the same hardware key gives
    // with no modifiers, in the event's group; 0 when neither maps.
    if (const int vk = VirtualKeyOf(event.keyval))
        return vk;
    guint plain = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
    if (gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode, static_cast<GdkModifierType>(0),
                                            event.group, &plain, nullptr, nullptr, nullptr))
        return VirtualKeyOf(plain);
    return 0;
}

bool IsAltKey(guint keyval)
{
    // Meta_L is counted as Alt as well, but Meta_R is not.
    return keyval == GDK_KEY_Alt_L || keyval == GDK_KEY_Alt_R || keyval == GDK_KEY_Meta_L;
}

std::u32string Utf32Of(const char* text)
{
    // Each wchar_t becomes one char32_t, and a null text gives an empty string.
    const std::wstring wide = FromUtf8(text != nullptr ? text : "");
    return std::u32string(wide.begin(), wide.end());
}
} // namespace

KeyboardInput::KeyboardInput(HWND hwnd) : m_hwnd(hwnd), m_im(gtk_im_multicontext_new())
{
    // Each handler gets this object as its data, so the object must not move while it is
    // connected.
    g_signal_connect(m_im.get(), "commit", G_CALLBACK(&KeyboardInput::OnCommit), this);
    g_signal_connect(m_im.get(), "preedit-start", G_CALLBACK(&KeyboardInput::OnPreeditStart), this);
    g_signal_connect(m_im.get(), "preedit-changed", G_CALLBACK(&KeyboardInput::OnPreeditChanged), this);
    g_signal_connect(m_im.get(), "preedit-end", G_CALLBACK(&KeyboardInput::OnPreeditEnd), this);
}

KeyboardInput::~KeyboardInput()
{
    // Disconnecting by data keeps any later signal of the context from reaching a destroyed
    // object.
    g_signal_handlers_disconnect_by_data(m_im.get(), this);
    gtk_im_context_set_client_window(m_im.get(), nullptr);
}

void KeyboardInput::Connect(GtkWidget* widget)
{
    gtk_widget_add_events(widget, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(widget, "key-press-event", G_CALLBACK(&KeyboardInput::OnPress), this);
    g_signal_connect(widget, "key-release-event", G_CALLBACK(&KeyboardInput::OnRelease), this);
}

void KeyboardInput::Realized(GdkWindow* window)
{
    // The input method needs the realized GdkWindow before it can place its windows.
    gtk_im_context_set_client_window(m_im.get(), window);
}

void KeyboardInput::Focused(bool in)
{
    if (in)
        gtk_im_context_focus_in(m_im.get());
    else
    {
        gtk_im_context_focus_out(m_im.get());
        // Keys released while unfocused send no release here, so the set is cleared; the next
        // press then does not count as a repeat.
        m_down.clear();
    }
}

void KeyboardInput::SetCaret(const RECT& caret)
{
    GdkRectangle area{caret.left, caret.top, caret.right - caret.left, caret.bottom - caret.top};
    // Kept so that Moved can send the caret again.
    m_caret = area;
    gtk_im_context_set_cursor_location(m_im.get(), &area);
}

void KeyboardInput::Moved()
{
    if (!m_caret)
        return;
    // An input method may skip a place equal to the last one it was given, though the window
    // moved under it: it is told another place first.
    GdkRectangle other = *m_caret;
    // Shifting one pixel gives a different place; the real place then follows at once.
    other.x -= 1;
    gtk_im_context_set_cursor_location(m_im.get(), &other);
    gtk_im_context_set_cursor_location(m_im.get(), &*m_caret);
}

bool KeyboardInput::Composition(std::wstring& text, int& cursor) const
{
    if (!m_composing)
        return false;
    text = m_preedit;
    cursor = m_preeditCursor;
    return true;
}

void KeyboardInput::Pressed(const GdkEventKey& event)
{
    // A press on a disabled window does not reach the input method either. The release is still
    // filtered below.
    if (!IsWindowEnabled(m_hwnd))
        return;
    // What the input method commits while it looks at the key belongs after WM_KEYDOWN.
    m_collecting = true;
    m_collected.clear();
    const bool consumed =
        gtk_im_context_filter_keypress(m_im.get(), const_cast<GdkEventKey*>(&event)) != FALSE;
    m_collecting = false;
    const std::u32string committed = std::move(m_collected);
    // The moved-from string is cleared so that it is empty before the next collection.
    m_collected.clear();

    int vk = VirtualKeyOfEvent(event);
    const char32_t own = gdk_keyval_to_unicode(event.keyval);
    // A key the input method kept for a composition is VK_PROCESSKEY on Windows; a key that
    // simply typed its own character keeps its code.
    if (consumed && !(committed.size() == 1 && committed[0] == own))
        vk = VK_PROCESSKEY;
    const bool alt = (event.state & GDK_MOD1_MASK) != 0 || IsAltKey(event.keyval);
    // When the insert fails, the key was already down, so this press is an auto-repeat.
    const bool wasDown = !m_down.insert(event.hardware_keycode).second;
    if (vk != 0)
    {
        // F10 counts as a system key even without Alt.
        const bool system = alt || vk == VK_F10;
        headless::InjectMessage(m_hwnd, system ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk),
                                KeyMessageParam(event.hardware_keycode, alt, wasDown, false));
        // What Windows' default handling of Alt+F4 does.
        if (vk == VK_F4 && alt && (event.state & GDK_CONTROL_MASK) == 0)
            PostMessageW(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    // Committed characters are posted after the key-down message, in the order they were
    // committed.
    PostChars(committed);
    if (!consumed && !alt)
    {
        // A character from ControlCharOf is posted only when the input method let the key through
        // and Alt is not held.
        if (const wchar_t control = ControlCharOf(vk, (event.state & GDK_CONTROL_MASK) != 0))
            PostChars(std::u32string(1, static_cast<char32_t>(control)));
    }
}

void KeyboardInput::Released(const GdkEventKey& event)
{
    gtk_im_context_filter_keypress(m_im.get(), const_cast<GdkEventKey*>(&event));
    // Runs even for a disabled window, so that the down set stays true to the keys.
    m_down.erase(event.hardware_keycode);
    if (!IsWindowEnabled(m_hwnd))
        return;
    const int vk = VirtualKeyOfEvent(event);
    if (vk == 0)
        return;
    const bool alt = (event.state & GDK_MOD1_MASK) != 0;
    // Alt's own release counts as a system key-up, while the Alt bit of the message comes from the
    // modifier state alone.
    const bool system = alt || IsAltKey(event.keyval) || vk == VK_F10;
    headless::InjectMessage(m_hwnd, system ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk),
                            KeyMessageParam(event.hardware_keycode, alt, true, true));
}

void KeyboardInput::Committed(const char* text)
{
    // Text committed outside a key press, such as the end of a composition, is posted at once.
    if (m_collecting)
        m_collected += Utf32Of(text);
    else
        PostChars(Utf32Of(text));
}

void KeyboardInput::PostChars(const std::u32string& text)
{
    for (const char32_t ch : text)
        PostMessageW(m_hwnd, WM_CHAR, static_cast<WPARAM>(ch), 1);
}

void KeyboardInput::OnPreeditStart(GtkIMContext*, gpointer self) noexcept
try
{
    auto* input = static_cast<KeyboardInput*>(self);
    input->m_composing = true;
    PostMessageW(input->m_hwnd, WM_IME_STARTCOMPOSITION, 0, 0);
}
catch (...)
{
}

void KeyboardInput::OnPreeditChanged(GtkIMContext* im, gpointer self) noexcept
try
{
    auto* input = static_cast<KeyboardInput*>(self);
    gchar* raw = nullptr;
    gint cursor = 0;
    gtk_im_context_get_preedit_string(im, &raw, nullptr, &cursor);
    const GMemoryPtr<gchar> text(raw);
    input->m_preedit = FromUtf8(text.get() != nullptr ? text.get() : "");
    input->m_preeditCursor = cursor;
    // Some input methods change the preedit without starting it first.
    if (!input->m_composing && !input->m_preedit.empty())
        OnPreeditStart(im, self);
    // These flags tell the window that the text and the cursor can be read through
    // ImmGetCompositionStringW.
    PostMessageW(input->m_hwnd, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS);
}
catch (...)
{
}

void KeyboardInput::OnPreeditEnd(GtkIMContext*, gpointer self) noexcept
try
{
    auto* input = static_cast<KeyboardInput*>(self);
    input->m_composing = false;
    input->m_preedit.clear();
    input->m_preeditCursor = 0;
    PostMessageW(input->m_hwnd, WM_IME_ENDCOMPOSITION, 0, 0);
}
catch (...)
{
}

gboolean KeyboardInput::OnPress(GtkWidget*, GdkEventKey* event, gpointer self) noexcept
try
{
    static_cast<KeyboardInput*>(self)->Pressed(*event);
    // Returning TRUE stops GTK from handling the key further, even when the window is disabled or
    // the handler threw.
    return TRUE;
}
catch (...)
{
    return TRUE;
}

gboolean KeyboardInput::OnRelease(GtkWidget*, GdkEventKey* event, gpointer self) noexcept
try
{
    static_cast<KeyboardInput*>(self)->Released(*event);
    return TRUE;
}
catch (...)
{
    return TRUE;
}

void KeyboardInput::OnCommit(GtkIMContext*, gchar* text, gpointer self) noexcept
try
{
    static_cast<KeyboardInput*>(self)->Committed(text);
}
catch (...)
{
}
} // namespace platform
