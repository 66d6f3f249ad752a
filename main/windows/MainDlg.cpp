// The main window: skin, start-up of its parts, and the routes of clicks, notifications and
// private messages.

#include "main/windows/MainDlg.h"
#include "main/windows/MainDlgParts.h"

#include "common/base/PostedRecord.h"
#include "common/dialog/SingleInstance.h"
#include "common/http/HttpMgr.h"
#include "common/install/ProductFiles.h"
#include "common/install/RegSettings.h"
#include "main/controls/AnimImg.h"
#include "main/controls/LineListUI.h"
#include "main/controls/WkeWebkitUI.h"
#include "main/convert/MagickDriver.h"
#include "main/convert/OutputType.h"
#include "main/services/ConfigIni.h"
#include "main/windows/MyCenterDlg.h"
#include "main/windows/SettingDlg.h"
#include "main/windows/TipsDlg.h"
#include "ui/EditUI.h"

#include "platform/Drop.h"
#include "platform/PathParts.h"

#include <string_view>

using namespace DuiLib;

// Set to true on each way out (ExitApp, OnDestroy, the destructor); atomic so that another thread
// can read it while this one sets it.
std::atomic<bool> g_bAppExit{false};
// Stays null until InitWindow runs.
HWND g_hMainWnd = nullptr;

DUI_BEGIN_MESSAGE_MAP(CMainDlg, CWinBaseEx)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, CMainDlg::OnClick)
DUI_END_MESSAGE_MAP()

namespace
{
// The product's web site: the contact and help pages lie below it.
constexpr const wchar_t* kSiteHost = L"https://www.pictavo.com";

// Refusals of the row buttons while their tab converts.
constexpr const wchar_t* kOpenRefused = L"正在处理数据中，请稍后打开...";
constexpr const wchar_t* kViewRefused = L"正在处理数据中，请稍后查看...";
constexpr const wchar_t* kModifyRefused = L"正在处理数据中，请稍后修改...";
constexpr const wchar_t* kDeleteRefused = L"正在处理数据中，请稍后删除...";

constexpr DWORD kSettingStyle = 0x96C80000;
constexpr DWORD kSettingExStyle = 0x40000;
// The ShowModal result that means the setting dialog was confirmed; any other result leaves the
// row's item as it was.
constexpr int kSettingConfirmed = 2;

// True for a control name that belongs to a tab and whose part inside the tab names an output-type
// option.
bool IsOutTypeOption(std::wstring_view name)
{
    return TabOfName(name) >= 0 && OutputTypeOfOption(NameInTab(name)) >= 0;
}

// A row's buttons and combo sit three levels below the row element.
CControlUI* RowOf(CControlUI* control)
{
    // Stops early at a missing parent and then returns null, so a control fewer than three levels
    // deep gives no row.
    for (int level = 0; level < 3 && control != nullptr; ++level)
        control = control->GetParent();
    return control;
}

// The item of a list's row, or null for a list or an index without one.
FileItem* LineItemAt(const CLineListUI* list, int index)
{
    FileItem* item = nullptr;
    if (list == nullptr || !list->GetLineItem(index, &item))
        return nullptr;
    return item;
}
} // namespace

CMainDlg::CMainDlg() = default;

CMainDlg::~CMainDlg()
{
    // The workers are joined before anything they use goes: a file being converted at closing
    // is finished (its commands were stopped when the user left), an idle worker wakes up.
    g_bAppExit = true;
    StopWorkers();
    // The events are closed only after StopWorkers has joined the threads that use them.
    CloseWorkEvents();
    // Items are freed last, once no worker can still be converting one.
    DeleteAllItems();
    delete m_pMyCenterDlg;
    m_trayIcon.Delete();
}

LPCTSTR CMainDlg::GetWindowClassName() const
{
    return L"MainDlg";
}

CDuiString CMainDlg::GetSkinFile()
{
    return L"MainDlg.xml";
}

// The window deletes itself here, so it must be created with new, and nothing may touch it after
// the final message.
void CMainDlg::OnFinalMessage(HWND hWnd)
{
    CWinBaseEx::OnFinalMessage(hWnd);
    delete this;
}

void CMainDlg::InitWindow()
{
    // Set first, before any of the steps below that may need the main window's handle.
    g_hMainWnd = m_hWnd;
    BindScriptFunctions();
    OnCreateShadow();
    KeepFixedSize();
    FindControls();
    LoadOutDir();
    // Each tab's current output type is taken from its selected option before any file is added.
    for (int tab = 0; tab < TAB_COUNT; ++tab)
        m_tabs[tab].m_nOutType = GetOutType(tab);
    if (CControlUI* version = m_PaintManager.FindControl(L"version_txt"))
        version->SetText((L"当前版本：" + CConfigIni::GetVersionStr()).c_str());
    m_trayIcon.Add(GetAppName().c_str());
    ShowMainPage(0);
    if (m_pConvTab != nullptr)
        m_pConvTab->SelectItem(TAB_NORMAL);
    m_strVersion = CConfigIni::GetVersionStr();
    m_strChannel = CConfigIni::GetChannel();
    m_strMachineId = CConfigIni().GetMachineId();
    // No message filter keeps WM_DROPFILES or WM_COPYDATA from a window here.
    RegisterDropTarget();
    // The workers start after the drop target is registered and before the auto-login timer fires
    // two seconds later.
    InitWorkThread();
    ::SetTimer(m_hWnd, TIMER_AUTO_LOGIN, 2000, nullptr);
    StartInstallerStatistics();
}

void CMainDlg::FindControls()
{
    auto button = [this](LPCTSTR name) { return static_cast<CButtonUI*>(m_PaintManager.FindControl(name)); };
    m_pMainTab = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl(L"main_tab"));
    m_pConvTab = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl(L"conv_tab"));
    // Each tab's controls carry the same base name, made distinct per tab by TabControlName.
    for (int tab = 0; tab < TAB_COUNT; ++tab)
    {
        auto find = [this, tab](const wchar_t* name) {
            return m_PaintManager.FindControl(TabControlName(tab, name).c_str());
        };
        TabState& state = m_tabs[tab];
        state.m_pList = static_cast<CLineListUI*>(find(L"list"));
        state.m_pDragBtn = static_cast<CButtonUI*>(find(L"btn_drag"));
        state.m_pStartBtn = static_cast<CButtonUI*>(find(L"btn_start_conv"));
        state.m_pCancelBtn = static_cast<CButtonUI*>(find(L"btn_cancel_conv"));
        state.m_pEditPath = static_cast<CEditUI*>(find(L"edit_path"));
    }
    m_pWebView = static_cast<CWkeWebkitUI*>(m_PaintManager.FindControl(L"wkePay"));
    // Only a web view that was found is given this window as its listener; a skin without it
    // leaves the pointer null.
    if (m_pWebView != nullptr)
        m_pWebView->SetListener(this);
    m_pLoadingAnim = static_cast<CAnimImg*>(m_PaintManager.FindControl(L"loadingAnim"));
    m_pLoadingTxt = m_PaintManager.FindControl(L"loadingTxt");
    m_pLoadErrorImg = m_PaintManager.FindControl(L"loadErrorImg");
    m_pRefreshBtn = button(L"btnRefresh");
    m_pLoadLayout = m_PaintManager.FindControl(L"load_layout");
}

void CMainDlg::ShowMainPage(int page)
{
    if (m_pMainTab != nullptr)
        m_pMainTab->SelectItem(page);
}

CControlUI* CMainDlg::CreateControl(LPCTSTR pstrClass)
{
    // The "LineList" tag matches without regard to case; returning null lets the framework's own
    // factory build every other tag.
    const CDuiString tag(pstrClass);
    if (tag.CompareNoCase(L"LineList") == 0)
        return new CLineListUI;
    // The web view and the animated controls are in the framework's factory (MainControls).
    return nullptr;
}

// ---- Notifications and clicks ---------------------------------------------------------------

void CMainDlg::Notify(TNotifyUI& msg)
{
    // A notification without a sender gets an empty name, which matches neither branch below.
    const CDuiString name = msg.pSender != nullptr ? msg.pSender->GetName() : CDuiString();
    if (msg.sType == DUI_MSGTYPE_SELECTCHANGED && IsOutTypeOption(name.GetData()))
        OnOutTypeChanged(TabOfName(name.GetData()));
    else if (msg.sType == DUI_MSGTYPE_ITEMSELECT && name == L"combo_out_type")
        OnRowOutTypeChanged(msg);
    // The base Notify runs for every notification, whether or not one of the branches above took
    // it.
    WindowImplBase::Notify(msg);
}

void CMainDlg::OnOutTypeChanged(int tab)
{
    // The click guard stops the mouse; a double click's second press, the keyboard or any
    // other road that selects an option of a converting tab is undone here.
    if (IsConverting(tab))
    {
        ShowOutType(tab, m_tabs[tab].m_nOutType);
        ShowTips(kModifyRefused);
        return;
    }
    // The new type goes to the tab and to every item already listed, replacing choices made per
    // row, and the list is then re-sorted.
    const int outType = GetOutType(tab);
    m_tabs[tab].m_nOutType = outType;
    for (const std::unique_ptr<FileItem>& item : GetTabItems(tab))
        item->m_nOutType = outType;
    SortLines(tab);
}

void CMainDlg::ShowOutType(int tab, int outType)
{
    // An unknown type leaves the options as they are.
    const OutputType* type = FindOutputType(outType);
    if (type == nullptr)
        return;
    const std::wstring name = TabControlName(tab, type->optionName);
    if (auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(name.c_str())))
        option->Selected(true, false);
}

void CMainDlg::OnRowOutTypeChanged(TNotifyUI& msg)
{
    // Only the conversion page (main tab 0) has row combos; on any other page the notification is
    // ignored.
    if (m_pMainTab == nullptr || m_pMainTab->GetCurSel() != 0)
        return;
    // The combo's wParam is stored directly as the type, so the combo's item order must follow the
    // output type numbers.
    if (FileItem* item = LineItemAt(GetTabList(GetCurrentTab()), RowIndexOf(msg.pSender)))
        item->m_nOutType = static_cast<int>(msg.wParam);
}

void CMainDlg::OnClick(TNotifyUI& msg)
{
    if (msg.pSender == nullptr)
        return;
    const CDuiString name = msg.pSender->GetName();
    // Close and minimise are checked first; after them the tab, conversion and row handlers are
    // tried in turn, and the first one that claims the name ends the search.
    if (name == L"closeBtn")
        ExitApp();
    else if (name == L"minBtn")
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (OnTabClick(name) || OnConvertClick(name) || OnRowClick(msg))
        return;
    else if (name == L"btn_contact")
        OpenSitePage(L"/contact");
    else if (name == L"btn_help")
        OpenSitePage(L"/help");
    else if (name == L"btn_back")
        ShowMainPage(0);
    else if (name == L"btn_login")
        OpenWebPage(MakeUrl(CConfigIni().GetLoginUrl()));
    else if (name == L"btn_mycenter")
        ShowMyCenter();
    else if (name == L"btnRefresh")
        OnRefresh();
}

bool CMainDlg::OnTabClick(const CDuiString& name)
{
    // Option order follows the tab indexes: position 0 selects tab 0 and so on.
    static constexpr const wchar_t* options[TAB_COUNT] = {L"op_normal", L"op_heic", L"op_compress"};
    for (int tab = 0; tab < TAB_COUNT; ++tab)
    {
        if (name == options[tab])
        {
            if (m_pConvTab != nullptr)
                m_pConvTab->SelectItem(tab);
            // The click counts as handled even when the conversion tab layout was not found.
            return true;
        }
    }
    return false;
}

bool CMainDlg::OnConvertClick(const CDuiString& name)
{
    // A name that belongs to no tab goes on to the row and page handlers.
    const int tab = TabOfName(name.GetData());
    if (tab < 0)
        return false;
    const std::wstring_view action = NameInTab(name.GetData());
    // Clicking the drag area opens the same file picker as the add button.
    if (action == L"btn_add_file" || action == L"btn_drag")
        OnAddFile(tab);
    else if (action == L"btn_add_folder")
        OnAddFolder(tab);
    else if (action == L"btn_clear")
        ClearList(tab);
    else if (action == L"btn_modify_path")
        ModifyOutDir();
    else if (action == L"btn_start_conv")
        StartConvert(tab);
    else if (action == L"btn_cancel_conv")
        CancelConvert(tab);
    else
        return false;
    // Reached only for one of the six actions above; any other name inside a tab returns false.
    return true;
}

bool CMainDlg::OnRowClick(TNotifyUI& msg)
{
    // Each row button pairs with the refusal shown while converting and the member function it
    // calls.
    struct RowOperation
    {
        const wchar_t* name;
        const wchar_t* refusal;
        void (CMainDlg::*action)(int row);
    };
    static constexpr RowOperation operations[] = {
        {L"op_folder", kOpenRefused, &CMainDlg::OnRowOpenFolder},
        {L"op_scan", kViewRefused, &CMainDlg::OnRowOpenFile},
        {L"op_setting", kModifyRefused, &CMainDlg::OnRowSetting},
        {L"op_del", kDeleteRefused, &CMainDlg::OnRowDelete},
    };
    const CDuiString name = msg.pSender->GetName();
    for (const RowOperation& operation : operations)
    {
        if (name != operation.name)
            continue;
        // The check uses the current tab; a refused click still returns true, so no other handler
        // sees it.
        if (IsConverting(GetCurrentTab()))
            ShowTips(operation.refusal);
        else
            (this->*operation.action)(RowIndexOf(msg.pSender));
        return true;
    }
    return false;
}

// Returns -1 when the control has no row three levels up or that row is not a list item.
int CMainDlg::RowIndexOf(CControlUI* control)
{
    CControlUI* row = RowOf(control);
    auto* item = row != nullptr ? static_cast<IListItemUI*>(row->GetInterface(L"ListItem")) : nullptr;
    return item != nullptr ? item->GetIndex() : -1;
}

void CMainDlg::OnRowOpenFolder(int row)
{
    const FileItem* item = LineItemAt(GetTabList(GetCurrentTab()), row);
    // A row without an output path, for example one not yet converted, opens nothing.
    if (item != nullptr && !item->m_strOutPath.empty())
        ProductFiles::OpenWithShell(platform::ParentFolder(item->m_strOutPath));
}

void CMainDlg::OnRowOpenFile(int row)
{
    const FileItem* item = LineItemAt(GetTabList(GetCurrentTab()), row);
    if (item != nullptr && !item->m_strOutPath.empty())
        ProductFiles::OpenWithShell(item->m_strOutPath);
}

void CMainDlg::OnRowSetting(int row)
{
    FileItem* item = LineItemAt(GetTabList(GetCurrentTab()), row);
    if (item == nullptr)
        return;
    // The dialog works on a copy of the item; only resize and quality are copied back on confirm,
    // so other edits in the dialog are dropped.
    CSettingDlg dialog;
    dialog.m_nRowIndex = row;
    dialog.m_item = *item;
    if (dialog.Create(m_hWnd, L"设置", kSettingStyle, kSettingExStyle) == nullptr)
        return;
    dialog.CenterWindow();
    if (dialog.ShowModal() == kSettingConfirmed)
    {
        item->m_nResize = dialog.m_item.m_nResize;
        item->m_nQuality = dialog.m_item.m_nQuality;
    }
}

void CMainDlg::OnRowDelete(int row)
{
    const int tab = GetCurrentTab();
    CLineListUI* list = GetTabList(tab);
    // The tab's own vector is changed in place; its order must match the list's rows, since the
    // same row index addresses both.
    std::vector<std::unique_ptr<FileItem>>& items = GetTabItems(tab);
    // Rows and items stay in step; a row without its item (or the reverse) is left alone.
    if (list == nullptr || row < 0 || row >= list->GetCount() || row >= static_cast<int>(items.size()))
        return;
    // The item is freed on return, once its row has left the list and the rest are sorted.
    std::unique_ptr<FileItem> item = std::move(items[static_cast<size_t>(row)]);
    list->RemoveLine(row);
    items.erase(items.begin() + row);
    // Re-sorting after the erase brings the list's rows back in line with the vector's new order.
    list->SortLines();
}

void CMainDlg::OpenSitePage(LPCWSTR path)
{
    // The path is appended to the site host and passed through MakeUrl before the shell opens it.
    ProductFiles::OpenWithShell(MakeUrl(std::wstring(kSiteHost) + path));
}

// ---- Window messages ------------------------------------------------------------------------

LRESULT CMainDlg::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    LRESULT result = 0;
    switch (uMsg)
    {
    case WM_COPYDATA:
        return OnCopyData(uMsg, wParam, lParam, bHandled);
    case WM_TRAY_NOTIFY:
        return OnTrayIcon(uMsg, wParam, lParam, bHandled);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A press on an output option of a converting tab is swallowed (handled, result 1); any
        // other press goes on to the framework.
        bHandled = GuardOutTypeClick(lParam) ? TRUE : FALSE;
        return bHandled ? 1 : 0;
    case WM_DROPFILES:
        return OnDropFiles(reinterpret_cast<HDROP>(wParam));
    case WM_HTTP_REPLY:
        // The window's own requests need nothing from their replies.
        TakeRecord<HttpReply>(wParam).reset();
        return 1;
    default:
        // The login, logout, first-page, avatar and conversion messages are routed with their parts.
        if (HandleLoginMessage(uMsg, wParam, result) || HandleConvertMessage(uMsg, wParam, lParam, result))
            return result;
        // Unhandled messages are passed on to the base window's handling.
        bHandled = FALSE;
        return 0;
    }
}

bool CMainDlg::GuardOutTypeClick(LPARAM lParam)
{
    // Output options exist only on the conversion page, so other pages never guard.
    if (m_pMainTab == nullptr || m_pMainTab->GetCurSel() != 0)
        return false;
    // Client coordinates come from lParam; the GET_ macros sign-extend, so negative positions stay
    // negative.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    CControlUI* control = m_PaintManager.FindControl(pt);
    // A hidden control under the pointer cannot be clicked and is not guarded.
    if (control == nullptr || !control->IsVisible())
        return false;
    const CDuiString name = control->GetName();
    if (!IsOutTypeOption(name.GetData()) || !IsConverting(TabOfName(name.GetData())))
        return false;
    ShowTips(kModifyRefused);
    return true;
}

LRESULT CMainDlg::OnCopyData(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    return HandleActivateMessage(m_hWnd, wParam, lParam, bHandled);
}

LRESULT CMainDlg::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    // Backspace stays with the window; every other character goes on to the controls.
    if (wParam != 8)
        bHandled = FALSE;
    return 0;
}

LRESULT CMainDlg::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // The low four bits of the command are used by the system, so they are masked off before the
    // comparison.
    if ((wParam & 0xFFF0) == SC_CLOSE)
    {
        // Closing from the system menu takes the same path as the close button instead of the
        // default destroy.
        ExitApp();
        bHandled = TRUE;
        return 0;
    }
    return CWinBaseEx::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

void CMainDlg::ExitApp()
{
    // While a modal dialog has disabled the window, it is left shown.
    if (::IsWindowEnabled(m_hWnd))
        ::ShowWindow(m_hWnd, SW_HIDE);
    g_bAppExit = true;
    LeaveAtOnce();
    m_trayIcon.Delete();
    CloseAllTips();
    ::PostQuitMessage(0);
}

void CMainDlg::LeaveAtOnce()
{
    // A large image would otherwise keep the closing program, its lock and its window alive
    // for many seconds, and a new start would find a window that never answers.
    MagickAbortCommands();
    ReleaseSingleInstance();
}

// Repeats ExitApp's shutdown steps for a window destroyed by another route, then also joins the
// workers and frees the items.
LRESULT CMainDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    g_bAppExit = true;
    LeaveAtOnce();
    StopWorkers(); // their events go next
    CloseWorkEvents();
    // Rows leave the lists before DeleteAllItems frees the items they show.
    for (TabState& state : m_tabs)
    {
        if (state.m_pList != nullptr)
            state.m_pList->RemoveAll();
    }
    DeleteAllItems();
    ::PostQuitMessage(0);
    // Left unhandled so that the base window still does its own destroy handling.
    bHandled = FALSE;
    return 0;
}

// ---- What the conversion code asks of the controls ------------------------------------------

void CMainDlg::ShowConvertButtons(int tab, bool converting)
{
    // The start button is hidden while the tab converts and the cancel button is shown; they swap
    // back when it ends.
    const TabState& state = m_tabs[tab];
    if (state.m_pStartBtn != nullptr)
        state.m_pStartBtn->SetVisible(!converting);
    if (state.m_pCancelBtn != nullptr)
        state.m_pCancelBtn->SetVisible(converting);
}

void CMainDlg::SortLines(int tab)
{
    if (CLineListUI* list = GetTabList(tab); list != nullptr)
        list->SortLines();
}

void CMainDlg::RefreshLine(int tab, int index)
{
    // A missing list or row index gives a null row, and nothing is refreshed.
    CLineListUI* list = GetTabList(tab);
    if (CControlUI* row = list != nullptr ? list->GetItemAt(index) : nullptr)
        CLineListUI::RefreshLine(row);
}

// The global qualifier calls the free function; without it the call would reach this member again.
void CMainDlg::ShowTips(const std::wstring& text)
{
    ::ShowTips(m_hWnd, text);
}
