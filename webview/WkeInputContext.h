#pragma once
// The input method context of a view: the window that hosts the view composes with its own
// input context, so this one composes nothing itself. It shows the host's composition in the
// focused field (the page gets its composition events), commits the host's result into it, and
// tells the view where WebKit's caret stands, for the host's candidate list.

#include "webview/wke.h"

#include <webkit2/webkit2.h>

#include <string>

struct wkeWebViewImpl;

namespace wkeimpl
{
// A new context for view (a new reference), given to its WebKitWebView.
WebKitInputMethodContext* NewInputContext(wkeWebViewImpl* view);
// The view is going: the context, which WebKit may hold a little longer, forgets it.
void DetachInputContext(WebKitInputMethodContext* context);
// The text being composed (UTF-8, empty: the composition ends) and the caret's place in it,
// in characters.
void SetComposition(WebKitInputMethodContext* context, const std::string& text, unsigned cursor);
// Whether a composition is shown now.
bool IsComposing(WebKitInputMethodContext* context);
// The result replaces the composition shown.
void CommitComposition(WebKitInputMethodContext* context, const std::string& text);
} // namespace wkeimpl
