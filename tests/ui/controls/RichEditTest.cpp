/*
 * Tests how RTF is read as plain text and how a rich edit control laid out in a ControlHost
 * behaves. The Rtf helper passes the bytes and their length to CRtfReader::ToText, and each reader
 * test compares an exact string for escapes, code pages, Unicode fallbacks, skipped groups and
 * broken input. The control tests stream RTF in through an EDITSTREAM callback and check wrapping
 * and scrolling. Each attribute test then loads two views from one skin, one with the attribute
 * and one plain, and compares the two.
 */
#include "tests/support/ControlHost.h"

#include "ui/RichEditUI.h"
#include "ui/RtfReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace DuiLib;

namespace
{
std::wstring Rtf(const std::string& document)
{
    // The length is passed explicitly, so bytes after a NUL are still read.
    return CRtfReader::ToText(document.data(), document.size());
}
} // namespace

TEST(RtfReaderTest, TextParagraphsAndEscapes)
{
    EXPECT_EQ(Rtf("plain text"), L"plain text");
    EXPECT_EQ(Rtf("{\\rtf1\\ansi Hello\\par World\\line x\\tab y}"), L"Hello\nWorld\nx\ty");
    EXPECT_EQ(Rtf("{\\rtf1 a\\{b\\}c\\\\d}"), L"a{b}c\\d");
    EXPECT_EQ(Rtf("{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}"), L"中文");
    EXPECT_EQ(Rtf("{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\par \\'ce\\'c4}"), L"中\n文");
    EXPECT_EQ(Rtf("{\\rtf1\\uc1 \\u20013?\\u25991?}"), L"中文");
    EXPECT_EQ(Rtf("{\\rtf1\\uc2 \\u20013\\'d6\\'d0!}"), L"中!") << "the fallback bytes are skipped";
    // Negative values are signed 16-bit units: -10179 + 65536 = 0xD83D and -8704 + 65536 = 0xDE00.
    // These form a surrogate pair, which the reader joins into the single character 0x1F600.
    EXPECT_EQ(Rtf("{\\rtf1 \\u-10179?\\u-8704?}"), std::wstring(1, static_cast<wchar_t>(0x1F600)));
    // Control words give no text, and the one space after a control word ends it. So a\b bold
    // gives abold, and of the two spaces after \b0 one remains.
    EXPECT_EQ(Rtf("{\\rtf1 a\\b bold\\b0  b}"), L"abold b");
}

TEST(RtfReaderTest, NonTextGroupsAreSkipped)
{
    const std::string document = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}"
                                 "{\\colortbl ;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
                                 "{\\info{\\title secret}{\\author someone}}{\\*\\generator Writer;}"
                                 "{\\*\\unknown {nested {deeper}} text}\\pard Licence{\\b  terms}\\par}";
    // The font table, colour table, stylesheet, info and any \* group yield nothing, however deep
    // they nest; the final \par gives the newline.
    EXPECT_EQ(Rtf(document), L"Licence terms\n");
}

TEST(RtfReaderTest, HostileInputNeverBreaksTheReader)
{
    // The input has 100000 nested groups around one letter; the letter at that depth yields no
    // text, and the reader still returns.
    std::string deep(100000, '{');
    deep += "x";
    deep += std::string(100000, '}');
    EXPECT_EQ(Rtf(deep), L"");
    // Values too large for a character become U+FFFD, and the space between them is kept.
    EXPECT_EQ(Rtf("{\\rtf1 \\u99999999999999999? \\u-99999999999?}"), L"\xFFFD \xFFFD");
    // The bad hex escape and the cut-off one leave their characters as text, and the missing
    // closing brace still yields the text read so far.
    EXPECT_EQ(Rtf("{\\rtf1 \\'zz\\'4"), L"zz4");
    EXPECT_EQ(Rtf("}}}}{\\"), L"");
    // \bin announces more binary bytes than follow; those bytes are skipped as data, so no text
    // comes out.
    EXPECT_EQ(Rtf("{\\bin999999 abc}"), L"");
    EXPECT_EQ(Rtf(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(RichEditTest, StreamedRtfIsWrappedAndScrolls)
{
    // The edit fills the 300 x 200 host, and padding of 5 at the top and bottom leaves 190 pixels
    // for text; the scroll range check depends on that figure.
    ControlHost host(300, 200);
    host.Load(L"<VerticalLayout><RichEdit name=\"editProtocal\" vscrollbar=\"true\" textpadding=\"5,5,5,5\"/>"
              L"</VerticalLayout>");
    auto* edit = static_cast<CRichEditUI*>(host.Manager().FindControl(L"editProtocal"));
    ASSERT_NE(edit, nullptr);
    std::string document = "{\\rtf1\\ansi\\ansicpg936 ";
    for (int i = 0; i < 60; ++i)
        document += "\\'d0\\'ed\\'bf\\'c9\\'d0\\'ad\\'d2\\'e9 licence paragraph \\par ";
    document += "}";
    struct Source
    {
        const std::string* data;
        std::size_t at;
    } source{&document, 0};
    // The callback hands out at most cb bytes per call and moves at forward. Once at reaches the
    // end it reports 0 bytes read, which ends the stream.
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0,
                      [](DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* read) {
                          auto* s = reinterpret_cast<Source*>(cookie);
                          const std::size_t n =
                              std::min<std::size_t>(static_cast<std::size_t>(cb), s->data->size() - s->at);
                          std::copy_n(s->data->data() + s->at, n, buffer);
                          s->at += n;
                          *read = static_cast<LONG>(n);
                          return DWORD{0};
                      }};
    EXPECT_GT(edit->StreamIn(SF_RTF | SFF_SELECTION, stream), 0);
    EXPECT_EQ(edit->GetText().Left(4), CDuiString(L"许可协议"));
    host.Paint();
    // The 60 paragraphs must wrap to more than 10 pixels each, so the content is taller than the
    // view.
    EXPECT_GT(edit->GetContentHeight(), 60 * 10);
    EXPECT_EQ(edit->GetScrollRange(), edit->GetContentHeight() - 190);
    // One wheel step at a point inside the edit scrolls it down from 0.
    host.Wheel(100, 100, 1);
    EXPECT_GT(edit->GetScrollPos(), 0);
    // A position far past the end is clamped to the scroll range.
    edit->SetScrollPos(1 << 30);
    EXPECT_EQ(edit->GetScrollPos(), edit->GetScrollRange());

    // Text that fits leaves nothing to scroll, so both range and position go back to 0.
    edit->SetText(L"short");
    EXPECT_EQ(edit->GetScrollRange(), 0);
    EXPECT_EQ(edit->GetScrollPos(), 0);
}

namespace
{
// A view of the given attributes under a plain one, both 300 x 100, with fonts 0 and a larger 1.
std::wstring TwoViews(const wchar_t* attributes)
{
    return std::wstring(L"<Window><Font id=\"0\" name=\"Microsoft YaHei\" size=\"14\" default=\"true\"/>"
                        L"<Font id=\"1\" name=\"Microsoft YaHei\" size=\"28\"/><VerticalLayout>"
                        L"<RichEdit name=\"plain\"/><RichEdit name=\"edit\" ") +
           attributes + L"/></VerticalLayout></Window>";
}

// Enough lines for either view to scroll.
void Fill(CRichEditUI& view)
{
    std::wstring text;
    for (int i = 0; i < 40; ++i)
        text += L"许可协议 licence paragraph\n";
    view.SetText(text.c_str());
}

// Pixels of the view that are clearly red.
int RedPixels(ControlHost& host, const CRichEditUI& view)
{
    // Paint renders the whole host, and the surface is flushed before its pixels are read
    // directly.
    cairo_surface_t* surface = host.Paint();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const RECT rc = view.GetPos();
    int red = 0;
    for (LONG y = rc.top; y < rc.bottom; ++y)
    {
        for (LONG x = rc.left; x < rc.right; ++x)
        {
            // Each pixel is read as one 4-byte word: bits 16 to 23 are red, 8 to 15 green and 0 to
            // 7 blue. A pixel counts when red is above 200 and both green and blue are below 80.
            const unsigned pixel = *reinterpret_cast<const unsigned*>(data + y * stride + x * 4);
            red += ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 80 && (pixel & 0xFF) < 80 ? 1 : 0;
        }
    }
    return red;
}

struct ViewAttribute
{
    const wchar_t* attributes;
    std::function<void(ControlHost& host, CRichEditUI& edit, CRichEditUI& plain)> check;
};
} // namespace

TEST(RichEditTest, EveryAttributeFromTheSkinTakesEffect)
{
    const ViewAttribute cases[] = {
        {L"text=\"许可协议\"", [](ControlHost&, CRichEditUI& edit,
                                  CRichEditUI&) { EXPECT_EQ(edit.GetText(), CDuiString(L"许可协议")); }},
        {L"vscrollbar=\"false\"",
         [](ControlHost&, CRichEditUI& edit, CRichEditUI& plain) {
             Fill(edit);
             Fill(plain);
             EXPECT_GT(plain.GetScrollRange(), 0);
             EXPECT_EQ(edit.GetScrollRange(), 0);
         }},
        {L"vscrollbarstyle=\"width=&quot;16&quot;\"",
         [](ControlHost&, CRichEditUI& edit, CRichEditUI& plain) {
             // The default thickness must differ from 16, or the check below would pass without
             // the attribute.
             ASSERT_NE(plain.GetVerticalScrollBar()->GetThickness(), 16);
             EXPECT_EQ(edit.GetVerticalScrollBar()->GetThickness(), 16);
         }},
        {L"font=\"1\"",
         [](ControlHost&, CRichEditUI& edit, CRichEditUI& plain) {
             Fill(edit);
             Fill(plain);
             // On the same text, the size 28 font gives a larger scroll line step and taller
             // content than font 14.
             EXPECT_GT(edit.GetVerticalScrollBar()->GetLineSize(),
                       plain.GetVerticalScrollBar()->GetLineSize());
             EXPECT_GT(edit.GetContentHeight(), plain.GetContentHeight());
         }},
        {L"textcolor=\"#FFFF0000\"",
         [](ControlHost& host, CRichEditUI& edit, CRichEditUI& plain) {
             Fill(edit);
             Fill(plain);
             EXPECT_EQ(RedPixels(host, plain), 0);
             EXPECT_GT(RedPixels(host, edit), 0);
         }},
        {L"textpadding=\"0,20,0,20\"",
         [](ControlHost&, CRichEditUI& edit, CRichEditUI&) {
             Fill(edit);
             // The view is 100 high, and 20 above plus 20 below leave 60 for text, so the range is
             // the content height less 60.
             EXPECT_EQ(edit.GetScrollRange(), edit.GetContentHeight() - 60);
         }},
        {L"inset=\"0,20,0,20\"",
         [](ControlHost&, CRichEditUI& edit, CRichEditUI&) {
             Fill(edit);
             EXPECT_EQ(edit.GetScrollRange(), edit.GetContentHeight() - 60);
         }},
    };
    // Each case builds its own host, so no attribute carries over into the next case.
    for (const ViewAttribute& attribute : cases)
    {
        SCOPED_TRACE(attribute.attributes);
        ControlHost host(300, 200);
        ASSERT_NE(host.Load(TwoViews(attribute.attributes).c_str()), nullptr);
        auto* edit = static_cast<CRichEditUI*>(host.Manager().FindControl(L"edit"));
        auto* plain = static_cast<CRichEditUI*>(host.Manager().FindControl(L"plain"));
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(plain, nullptr);
        // The two views share the 200-pixel layout at 100 each, and the padding arithmetic in the
        // cases relies on this height.
        ASSERT_EQ(edit->GetHeight(), 100);
        attribute.check(host, *edit, *plain);
    }
}
