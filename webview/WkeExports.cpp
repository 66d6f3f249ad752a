// The exported functions of libwke.so: the C interface over the engine and its views.

#include "webview/GdkInput.h"
#include "webview/WkeEngine.h"
#include "webview/WkeView.h"

#include "platform/Utf.h"

// Gives each function C linkage and default visibility, so the shared library exports it under its
// plain name even when the build hides other symbols.
#define WKE_EXPORT extern "C" __attribute__((visibility("default")))

using wkeimpl::WkeEngine;

WKE_EXPORT void wkeInitializeEx(const void*)
{
    WkeEngine::Instance().Initialize();
}

WKE_EXPORT void wkeShutdown()
{
    WkeEngine::Instance().Shutdown();
}

WKE_EXPORT wkeWebView wkeCreateWebView()
{
    // Each view's WebKitWebView is made in the engine's web context, so without that context the
    // caller gets null instead of a view.
    if (WkeEngine::Instance().Context() == nullptr)
        return nullptr;
    return new wkeWebViewImpl;
}

WKE_EXPORT void wkeDestroyWebView(wkeWebView webView)
{
    // The view's destructor first disconnects its signal handlers and detaches its input context,
    // then destroys its offscreen window.
    delete webView;
}

WKE_EXPORT void wkeOnTitleChanged(wkeWebView webView, wkeTitleChangedCallback callback, void* param)
{
    // Each On* setter keeps one callback and its param per event, and a later call replaces them.
    // Passing a null callback stops the calls, because every handler checks for null first.
    webView->onTitle = callback;
    webView->titleParam = param;
}

WKE_EXPORT void wkeOnURLChanged(wkeWebView webView, wkeURLChangedCallback callback, void* param)
{
    webView->onUrl = callback;
    webView->urlParam = param;
}

WKE_EXPORT void wkeOnLoadingFinish(wkeWebView webView, wkeLoadingFinishCallback callback, void* param)
{
    webView->onFinish = callback;
    webView->finishParam = param;
}

WKE_EXPORT void wkeOnNavigation(wkeWebView webView, wkeNavigationCallback callback, void* param)
{
    webView->onNavigation = callback;
    webView->navigationParam = param;
}

WKE_EXPORT void wkeOnPaintUpdated(wkeWebView webView, wkePaintUpdatedCallback callback, void* param)
{
    webView->onPaint = callback;
    webView->paintParam = param;
}

WKE_EXPORT void wkeSetUserAgent(wkeWebView webView, const char* userAgent)
{
    webkit_settings_set_user_agent(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(webView->web)), userAgent);
}

WKE_EXPORT HDC wkeGetViewDC(wkeWebView webView)
{
    return webView->ViewDC();
}

WKE_EXPORT int wkeGetCursorInfoType(wkeWebView webView)
{
    // A cursor named by the page's CSS wins; it comes from script messages and is reset to -1 when
    // a load starts. At -1 the hit-test cursor from mouse-target-changed is used.
    return webView->styleCursor >= 0 ? webView->styleCursor : webView->cursor;
}

WKE_EXPORT const char* wkeGetURL(wkeWebView webView)
{
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(webView->web));
    // Before any page has an address WebKit gives null, which callers get as an empty string.
    return uri != nullptr ? uri : "";
}

WKE_EXPORT const char* wkeGetNavigationSource(wkeWebView webView)
{
    // Set only while the navigation callback runs and cleared right after, so it is empty at any
    // other time.
    return webView->navigationSource.c_str();
}

WKE_EXPORT const wchar_t* wkeGetStringW(const wkeString string)
{
    return string != nullptr ? string->text.c_str() : L"";
}

WKE_EXPORT void wkeLoadURLW(wkeWebView webView, const wchar_t* url)
{
    // A null address is loaded as empty. LoadUrl also reinstalls the binding script, so bindings
    // added since the last load reach this page.
    webView->LoadUrl(platform::ToUtf8(url != nullptr ? url : L""));
}

WKE_EXPORT void wkeReload(wkeWebView webView)
{
    webView->Reload();
}

WKE_EXPORT void wkeResize(wkeWebView webView, int width, int height)
{
    webView->Resize(width, height);
}

WKE_EXPORT int wkeGetWidth(wkeWebView webView)
{
    // Width and height are the sizes last given to Resize, each at least 1, not the window's
    // allocation.
    return webView->width;
}

WKE_EXPORT int wkeGetHeight(wkeWebView webView)
{
    return webView->height;
}

WKE_EXPORT bool wkeFireMouseEvent(wkeWebView webView, unsigned int message, int x, int y, unsigned int flags)
{
    // A press may open the engine's context menu: it opens where the view stands on the screen.
    if (message == 0x0201 || message == 0x0204 || message == 0x0207)
        webView->Locate(x, y);
    // False when no GDK event could be built for the message or when GTK left the event unhandled.
    return webView->SendEvent(wkeimpl::MouseEvent(webView->web, message, x, y, flags));
}

WKE_EXPORT bool wkeFireContextMenuEvent(wkeWebView, int, int, unsigned int)
{
    return false; // the view shows no menu of its own
}

WKE_EXPORT bool wkeFireMouseWheelEvent(wkeWebView webView, int x, int y, int delta, unsigned int flags)
{
    return webView->SendEvent(wkeimpl::ScrollEvent(webView->web, x, y, delta, flags));
}

WKE_EXPORT bool wkeFireKeyUpEvent(wkeWebView webView, unsigned int virtualKeyCode, unsigned int flags, bool)
{
    // A key up is sent only for a key whose down was seen, and with the keyval that down used. A
    // key up without its down returns false.
    return webView->Key(virtualKeyCode, flags, false);
}

WKE_EXPORT bool wkeFireKeyDownEvent(wkeWebView webView, unsigned int virtualKeyCode, unsigned int flags, bool)
{
    return webView->Key(virtualKeyCode, flags, true);
}

WKE_EXPORT bool wkeFireKeyPressEvent(wkeWebView webView, unsigned int charCode, unsigned int flags, bool)
{
    // While a composition is shown, a printable character is taken as the input method's committed
    // result and replaces the composition.
    return webView->Char(charCode, flags);
}

WKE_EXPORT void wkeSetFocus(wkeWebView webView)
{
    webView->Focus(true);
}

WKE_EXPORT void wkeKillFocus(wkeWebView webView)
{
    webView->Focus(false);
}

WKE_EXPORT wkeRect wkeGetCaret(wkeWebView webView)
{
    return webView->caret;
}

WKE_EXPORT void wkeOnCaretChanged(wkeWebView webView, wkeCaretChangedCallback callback, void* param)
{
    webView->onCaret = callback;
    webView->caretParam = param;
}

WKE_EXPORT void wkeSetComposition(wkeWebView webView, const wchar_t* text, int cursor)
{
    // Null text ends the composition, as empty text does; a negative cursor counts as 0.
    webView->Compose(text != nullptr ? text : L"", cursor);
}

WKE_EXPORT void wkeRunJSW(wkeWebView webView, const wchar_t* script)
{
    // The script runs in the page, and no result or error comes back to the caller.
    webView->RunScript(platform::ToUtf8(script != nullptr ? script : L""));
}

WKE_EXPORT void jsBindFunction(const char* name, jsNativeFunction fn, unsigned int argCount)
{
    // Bindings belong to the engine, not to one view; a page sees them from its next load or
    // reload, when the script is installed again.
    WkeEngine::Instance().Bind(name, fn, argCount);
}

WKE_EXPORT int jsArgCount(jsExecState es)
{
    // The count is the binding's argCount when the page sent an argument array, with missing
    // entries read as empty strings, and 0 when it sent no array.
    return static_cast<int>(es->args.size());
}

// With two arguments, argIdx 0 gives value 1, argIdx 1 gives 2, and argIdx 2 or -1 gives 0.
WKE_EXPORT jsValue jsArg(jsExecState es, int argIdx)
{
    // Arguments are numbered from 1; 0 stands for undefined.
    return argIdx >= 0 && argIdx < static_cast<int>(es->args.size()) ? argIdx + 1 : 0;
}

WKE_EXPORT const wchar_t* jsToTempStringW(jsExecState es, jsValue value)
{
    // Values outside 1..count read as empty, undefined (0) among them; value 2 reads args[1].
    if (value <= 0 || value > static_cast<jsValue>(es->args.size()))
        return L"";
    return es->args[static_cast<size_t>(value - 1)].c_str();
}

WKE_EXPORT jsValue jsUndefined()
{
    return 0;
}

WKE_EXPORT wkeWebView jsGetWebView(jsExecState es)
{
    // The view whose page called the binding, as OnScriptMessage put it in the exec state.
    return es->view;
}
