/*
 * Helpers that drive a settings window without a display, then read back what it shows. MakeImage
 * runs ImageMagick's convert as a child process. SlideTo and TypeAndLeave inject mouse and key
 * messages into the window and then pump, so the window has handled them before they return.
 * TextOf, SliderValue and PixelAt read controls and painted pixels back by name or position.
 * OpenSetting puts the item and row into the dialog before creating it over a plain owner window,
 * and its destructor destroys the dialog before that owner.
 */
#include "tests/main/windows/settings/SettingsKit.h"

#include "platform/Gdi.h"
#include "tests/support/ChildProcess.h"

#include <cairo.h>

#include <string>
#include <vector>

using namespace DuiLib;

namespace settingstest
{
namespace
{
LPARAM PointParam(POINT pt)
{
    // MAKELPARAM packs x into the low 16 bits and y into the high 16 bits, so only client
    // coordinates that fit in 16 bits survive.
    return MAKELPARAM(pt.x, pt.y);
}

POINT CentreOf(CControlUI* control)
{
    const RECT rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void Key(HWND hwnd, UINT message, WPARAM key)
{
    platform::headless::InjectMessage(hwnd, message, key, 0);
}
} // namespace

bool MakeImage(int width, int height, const std::string& path)
{
    testsupport::ChildProcess convert;
    // Draws a gradient from a blue to white and forces PNG24 output; success needs both a started
    // process and an exit code of 0, so a missing convert or a failed write gives false.
    return convert.StartProgram("convert", {"-size", std::to_string(width) + "x" + std::to_string(height),
                                            "gradient:#5e70c4-#ffffff", "PNG24:" + path}) &&
           testsupport::ExitCode(convert.Wait()) == 0;
}

bool SlideTo(WindowImplBase* window, LPCTSTR name, int value)
{
    auto* slider = dynamic_cast<CSliderUI*>(window->GetPaintManager().FindControl(name));
    if (slider == nullptr)
        return false;
    const RECT rc = slider->GetPos();
    const LONG y = (rc.top + rc.bottom) / 2;
    // Walks the track's middle row from the left edge and stops at the first x whose value is the
    // one asked for; on a 100-pixel track each value usually spans about one pixel.
    for (LONG x = rc.left; x < rc.right; ++x)
    {
        if (slider->ValueAt(POINT{x, y}) != value)
            continue;
        const HWND hwnd = window->GetHWND();
        // Move, press and release all land on one point, as a real click would, and Pump lets the
        // slider handle them before the caller reads its value.
        platform::headless::InjectMessage(hwnd, WM_MOUSEMOVE, 0, PointParam(POINT{x, y}));
        platform::headless::InjectMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(POINT{x, y}));
        platform::headless::InjectMessage(hwnd, WM_LBUTTONUP, 0, PointParam(POINT{x, y}));
        dialogtest::Pump();
        return true;
    }
    // Reached when no pixel on the track maps to value, for example a value the slider can never
    // reach.
    return false;
}

bool TypeAndLeave(WindowImplBase* window, LPCTSTR name, const std::wstring& text)
{
    CControlUI* edit = window->GetPaintManager().FindControl(name);
    if (edit == nullptr)
        return false;
    const HWND hwnd = window->GetHWND();
    const LPARAM at = PointParam(CentreOf(edit));
    platform::headless::InjectMessage(hwnd, WM_MOUSEMOVE, 0, at);
    platform::headless::InjectMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    platform::headless::InjectMessage(hwnd, WM_LBUTTONUP, 0, at);
    // Character 0x01 is what Ctrl+A produces; with the whole text selected, Delete empties the
    // edit before the new characters are typed.
    Key(hwnd, WM_CHAR, 0x01); // Ctrl+A
    Key(hwnd, WM_KEYDOWN, VK_DELETE);
    for (wchar_t ch : text)
        Key(hwnd, WM_CHAR, ch);
    // Tab moves the focus away, which is what makes the dialog act on the edit's new text; the
    // result is true only when the focus has left the edit.
    Key(hwnd, WM_KEYDOWN, VK_TAB);
    dialogtest::Pump();
    return window->GetPaintManager().GetFocus() != edit;
}

std::wstring TextOf(WindowImplBase* window, LPCTSTR name)
{
    CControlUI* control = window->GetPaintManager().FindControl(name);
    // An unknown name yields this marker rather than an empty string, so a wrong name shows up in
    // a failed comparison.
    return control != nullptr ? std::wstring(control->GetText()) : std::wstring(L"<missing>");
}

int SliderValue(WindowImplBase* window, LPCTSTR name)
{
    auto* slider = dynamic_cast<CSliderUI*>(window->GetPaintManager().FindControl(name));
    // A missing or non-slider control gives -1, which no slider position matches.
    return slider != nullptr ? slider->GetValue() : -1;
}

OpenSetting::OpenSetting(const FileItem& item, int rowIndex)
    : m_owner(dialogtest::MakePlainWindow(L"main", SW_SHOW))
{
    // Both are set before Create, so the dialog already has the row index and the item copy when
    // it initialises its controls from them.
    m_dlg.m_nRowIndex = rowIndex;
    m_dlg.m_item = item;
    // If creation fails, the object is left without a window; the destructor checks the handle
    // before destroying it.
    if (m_dlg.Create(m_owner, L"设置", kDialogStyle, WS_EX_APPWINDOW) == nullptr)
        return;
    m_dlg.CenterWindow();
    dialogtest::Pump();
}

OpenSetting::~OpenSetting()
{
    if (m_dlg.GetHWND() != nullptr)
        ::DestroyWindow(m_dlg.GetHWND());
    ::DestroyWindow(m_owner);
    // Pumping delivers the destroy messages, so the next test starts without windows left over
    // from this one.
    dialogtest::Pump();
}

unsigned PixelAt(HWND hwnd, int x, int y)
{
    cairo_surface_t* surface = platform::headless::WindowSurface(hwnd);
    if (surface == nullptr || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface))
        return 0xFFFFFFFFu;
    // Flushing makes pending drawing reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    // Each pixel is one 32-bit word inside a row of stride bytes; the mask drops the top byte
    // (alpha) and keeps 0xRRGGBB.
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu;
}

void SavePainted(HWND hwnd, const std::string& path)
{
    if (cairo_surface_t* surface = platform::headless::WindowSurface(hwnd))
        cairo_surface_write_to_png(surface, path.c_str());
}
} // namespace settingstest
