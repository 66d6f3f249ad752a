/*
 * Helpers for the row tests: choosing the skin source, and a host that builds a LineList, makes
 * file items with rising ids, adds them as rows and reads row controls back by name.
 */
#include "tests/main/controls/rows/RowKit.h"

#include "platform/Resources.h"

#include <gtest/gtest.h>

using namespace DuiLib;

namespace rowtest
{
void UseProgramSkin()
{
    const auto zip = platform::FindResourceData(L"ZIPRES", 103);
    ASSERT_FALSE(zip.empty());
    ASSERT_TRUE(CPaintManagerUI::SetResourceZip(zip.data(), static_cast<unsigned int>(zip.size())));
}

void UseSkinFolder(const std::wstring& folder)
{
    CPaintManagerUI::SetResourceZip(L"");
    CPaintManagerUI::SetResourcePath((folder + L"/").c_str());
}

ListHost::ListHost(int height, int kind) : host(944, height), m_kind(kind)
{
    CControlUI* root = host.Load(L"<LineList name=\"list\" header=\"hidden\" vscrollbar=\"true\"/>");
    // list stays null when the root is not a LineList, which the destructor checks.
    list = root ? static_cast<CLineListUI*>(root->GetInterface(L"LineList")) : nullptr;
}

ListHost::~ListHost()
{
    // Runs before any member is destroyed, so rows go while items and host still exist.
    if (list)
        list->RemoveAll();
}

std::unique_ptr<FileItem> ListHost::NewItem()
{
    auto item = std::make_unique<FileItem>();
    // Ids start at 0, giving paths photo_0.png, photo_1.png and so on.
    item->m_nId = m_nextId++;
    item->m_strPath = L"/home/user/Pictures/photo_" + std::to_wstring(item->m_nId) + L".png";
    item->m_strType = L"PNG";
    item->m_nOutType = 1;
    item->m_nKind = m_kind;
    return item;
}

void ListHost::AddFiles(int count)
{
    for (int i = 0; i < count; ++i)
        list->AddLine(items, NewItem());
    // One sort after all adds, not one per line.
    list->SortLines();
    host.Manager().UpdateLayout();
}

CControlUI* ListHost::Control(int row, const wchar_t* name)
{
    return host.Manager().FindSubControlByName(list->GetItemAt(row), name);
}

std::wstring ListHost::Text(int row, const wchar_t* name)
{
    CControlUI* control = Control(row, name);
    return control ? control->GetText().Str() : L"<none>";
}

CControlUI* RowOf(CControlUI* control)
{
    // Climbs at most three parents; a chain that ends sooner returns null.
    for (int level = 0; level < 3 && control; ++level)
        control = control->GetParent();
    return control;
}
} // namespace rowtest
