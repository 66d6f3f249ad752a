/*
 * Defines a GObject subclass of WebKit's input method context that holds the host's composition
 * for one view. The view drives it through SetComposition and CommitComposition, which store the
 * preedit and emit the preedit and committed signals. WebKit reads the text back through
 * GetPreedit and reports its caret through NotifyCursorArea, which passes it on to the view. Keys
 * are never filtered, and a view that is going detaches itself so later callbacks reach nothing.
 */
#include "webview/WkeInputContext.h"

#include "webview/WkeView.h"

// The class's functions are called by WebKit: they are noexcept, and the one that calls the host
// catches what it throws.
namespace
{
struct WkeInputContext
{
    // The parent must stay the first member, because GObject casts between this struct and the
    // parent instance by address.
    WebKitInputMethodContext parent;
    wkeWebViewImpl* view;
    gchar* preedit; // g_free; never null
    // The caret's place in the preedit, in characters.
    unsigned cursor;
    // True between an emitted preedit-started and its matching preedit-finished.
    bool composing;
};

struct WkeInputContextClass
{
    WebKitInputMethodContextClass parent;
};

GType InputContextType();

WkeInputContext* Self(WebKitInputMethodContext* context)
{
    return G_TYPE_CHECK_INSTANCE_CAST(context, InputContextType(), WkeInputContext);
}

void SetPreedit(WkeInputContext* self, const char* text, unsigned cursor)
{
    g_free(self->preedit);
    // The old text is freed first, and g_strdup copies the new one, so the caller's text need not
    // outlive the call.
    self->preedit = g_strdup(text);
    self->cursor = cursor;
}

void GetPreedit(WebKitInputMethodContext* context, gchar** text, GList** underlines, guint* cursor) noexcept
{
    WkeInputContext* self = Self(context);
    if (text != nullptr)
        *text = g_strdup(self->preedit);
    if (underlines != nullptr)
    {
        // One underline spans the whole preedit, measured in characters; an empty preedit gets no
        // underline list.
        const auto length = static_cast<guint>(g_utf8_strlen(self->preedit, -1));
        *underlines =
            length > 0 ? g_list_prepend(nullptr, webkit_input_method_underline_new(0, length)) : nullptr;
    }
    if (cursor != nullptr)
        *cursor = self->cursor;
}

// Keys were composed by the host before they reached the view: every key goes on to the page.
gboolean FilterKey(WebKitInputMethodContext*, GdkEventKey*) noexcept
{
    return FALSE;
}

void NotifyCursorArea(WebKitInputMethodContext* context, int x, int y, int width, int height) noexcept
try
{
    WkeInputContext* self = Self(context);
    // After DetachInputContext the view is null, so the caret report is dropped.
    if (self->view != nullptr)
        self->view->CaretMoved(wkeRect{x, y, width, height});
}
catch (...)
{
}

// WebKit ended the composition itself (a click elsewhere, a new field): the next one starts
// afresh.
void Reset(WebKitInputMethodContext* context) noexcept
{
    WkeInputContext* self = Self(context);
    self->composing = false;
    SetPreedit(self, "", 0);
}

void Finalize(GObject* object) noexcept
{
    g_free(G_TYPE_CHECK_INSTANCE_CAST(object, InputContextType(), WkeInputContext)->preedit);
    // After freeing the preedit it chains to the parent class's finalize, so WebKit's context is
    // torn down as well.
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void InitClass(gpointer klass, gpointer) noexcept
{
    G_OBJECT_CLASS(klass)->finalize = &Finalize;
    auto* context = static_cast<WebKitInputMethodContextClass*>(klass);
    context->get_preedit = &GetPreedit;
    context->filter_key_event = &FilterKey;
    context->notify_cursor_area = &NotifyCursorArea;
    context->reset = &Reset;
}

void InitInstance(GTypeInstance* instance, gpointer) noexcept
{
    auto* self = reinterpret_cast<WkeInputContext*>(instance);
    self->view = nullptr;
    self->preedit = g_strdup("");
    self->cursor = 0;
    self->composing = false;
}

GType InputContextType()
{
    // The type is registered once, on the first call; every later call returns the stored type.
    static const GType type = g_type_register_static_simple(
        WEBKIT_TYPE_INPUT_METHOD_CONTEXT, "WkeInputContext", sizeof(WkeInputContextClass), &InitClass,
        sizeof(WkeInputContext), &InitInstance, static_cast<GTypeFlags>(0));
    return type;
}
} // namespace

namespace wkeimpl
{
WebKitInputMethodContext* NewInputContext(wkeWebViewImpl* view)
{
    // g_object_new runs InitInstance, so the preedit is already an empty string, not null, before
    // the view is set.
    auto* context = static_cast<WebKitInputMethodContext*>(g_object_new(InputContextType(), nullptr));
    Self(context)->view = view;
    return context;
}

void DetachInputContext(WebKitInputMethodContext* context)
{
    Self(context)->view = nullptr;
}

void SetComposition(WebKitInputMethodContext* context, const std::string& text, unsigned cursor)
{
    WkeInputContext* self = Self(context);
    // With nothing shown and nothing to show, no signal is emitted at all.
    if (!self->composing && text.empty())
        return;
    if (!self->composing)
    {
        self->composing = true;
        g_signal_emit_by_name(context, "preedit-started");
    }
    SetPreedit(self, text.c_str(), cursor);
    g_signal_emit_by_name(context, "preedit-changed");
    // Empty text ends the composition. For example, ("ni", 2) followed by ("", 0) emits started
    // and changed, then changed and finished.
    if (text.empty())
    {
        self->composing = false;
        g_signal_emit_by_name(context, "preedit-finished");
    }
}

bool IsComposing(WebKitInputMethodContext* context)
{
    return Self(context)->composing;
}

void CommitComposition(WebKitInputMethodContext* context, const std::string& text)
{
    WkeInputContext* self = Self(context);
    // The preedit is cleared before committed is emitted, so a GetPreedit during that signal reads
    // empty; preedit-finished is emitted whether or not a composition was started.
    self->composing = false;
    SetPreedit(self, "", 0);
    g_signal_emit_by_name(context, "committed", text.c_str());
    g_signal_emit_by_name(context, "preedit-finished");
}
} // namespace wkeimpl
