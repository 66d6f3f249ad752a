// The skin attributes of the main program's own controls, each built from markup by the skin
// builder: every name in their tables reaches its setter and shows in what the control does.
#include "main/controls/AccProgress.h"
#include "main/controls/AnimImg.h"
#include "main/controls/CircleImageUI.h"
#include "main/controls/LinkButtonUI.h"
#include "main/controls/MainControls.h"
#include "main/controls/ScrollTextUI.h"
#include "main/controls/WkeWebkitUI.h"
#include "tests/support/ControlHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace DuiLib;

namespace
{
void Tick(CControlUI& control, UINT timer)
{
    TEventUI event;
    event.Type = UIEVENT_TIMER;
    event.pSender = &control;
    event.wParam = timer;
    control.Event(event);
}

// Timer ticks until the animation leaves its first frame, at most 1000.
int TicksPerFrame(CControlUI& control)
{
    auto& anim = static_cast<CAnimImg&>(control);
    int ticks = 0;
    while (anim.GetCurFrame() == 0 && ticks < 1000)
    {
        Tick(anim, ANIM_TIMER_ID);
        ++ticks;
    }
    return ticks;
}

struct OwnAttribute
{
    const wchar_t* markup; // the control under test, named "c"
    std::function<int(CControlUI&)> read;
    int expected; // never what the control has without the attribute
};
} // namespace

TEST(MainControlAttributes, EveryOwnAttributeFromTheSkinTakesEffect)
{
    RegisterMainControls();
    const OwnAttribute cases[] = {
        {L"<AnimImg name='c' anim='f%d.png|5'/>",
         [](CControlUI& c) { return static_cast<int>(static_cast<CAnimImg&>(c).GetFrames().size()); }, 5},
        {L"<AnimImg name='c' speed='4' anim='f%d.png|3'/>", TicksPerFrame, 4},
        {L"<AccProgress name='c' accpro='p%d.png|5'/>",
         [](CControlUI& c) { return static_cast<CAccProgress&>(c).ShownFrame(); }, 0},
        {L"<CircleImage name='c' speed='45'/>",
         [](CControlUI& c) {
             Tick(c, CIRCLE_TIMER_ID);
             return static_cast<CCircleImageUI&>(c).GetAngle();
         },
         45},
        {L"<ScrollTextUI name='c' width='200' speed='7' text='一条很长很长的滚动新闻标题，从右向左移动'/>",
         [](CControlUI& c) {
             auto& text = static_cast<CScrollTextUI&>(c);
             text.ScrollStep();
             return text.GetOffset();
         },
         7},
        {L"<ScrollTextUI name='c' hfont='2'/>",
         [](CControlUI& c) { return static_cast<CScrollTextUI&>(c).GetHoverFont(); }, 2},
        {L"<LinkButton name='c' hFont='2'/>",
         [](CControlUI& c) { return static_cast<CLinkButtonUI&>(c).GetHoverFont(); }, 2},
        {L"<wkeWebkit name='c' alpha='128'/>",
         [](CControlUI& c) { return static_cast<CWkeWebkitUI&>(c).GetAlpha(); }, 128},
    };
    for (const OwnAttribute& attribute : cases)
    {
        SCOPED_TRACE(attribute.markup);
        ControlHost host(400, 100);
        const std::wstring markup =
            L"<VerticalLayout>" + std::wstring(attribute.markup) + L"</VerticalLayout>";
        ASSERT_NE(host.Load(markup.c_str()), nullptr);
        CControlUI* control = host.Manager().FindControl(L"c");
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(attribute.read(*control), attribute.expected);
    }
}
