/*
 * Adds the main program's controls to the skin builder's control factory, mapping each tag to a
 * function that creates the control with new.
 */
#include "main/controls/MainControls.h"

#include "main/controls/AccProgress.h"
#include "main/controls/AnimImg.h"
#include "main/controls/CircleImageUI.h"
#include "main/controls/LineListUI.h"
#include "main/controls/LinkButtonUI.h"
#include "main/controls/ScrollTextUI.h"
#include "main/controls/WkeWebkitUI.h"

#include "ui/ControlFactory.h"

namespace
{
template <typename T> DuiLib::CControlUI* Make()
{
    return new T();
}

// At load time, before any skin is built.
[[maybe_unused]] const bool g_registered = RegisterMainControls();
} // namespace

bool RegisterMainControls()
{
    // The function-local static runs the registration once, with initialization that is
    // thread-safe under the language's rules. Later calls, such as the one made when the line
    // list's file loads, only return the stored true.
    static const bool registered = [] {
        DuiLib::CControlFactory& factory = DuiLib::CControlFactory::GetInstance();
        factory.RegisterControl(L"LineList", &Make<CLineListUI>);
        factory.RegisterControl(L"LinkButton", &Make<CLinkButtonUI>);
        factory.RegisterControl(L"wkeWebkit", &Make<CWkeWebkitUI>);
        factory.RegisterControl(L"AnimImg", &Make<CAnimImg>);
        factory.RegisterControl(L"AccProgress", &Make<CAccProgress>);
        factory.RegisterControl(L"CircleImage", &Make<CCircleImageUI>);
        factory.RegisterControl(L"ScrollTextUI", &Make<CScrollTextUI>);
        return true;
    }();
    return registered;
}
