#pragma once
// The file-row list of a conversion tab (skin tag "LineList"). Every row is built from
// "LineItem.xml" and shows one FileItem, whose address it keeps as its tag; the items belong
// to the main window's vector of that tab, which holds each by pointer so the address stays
// valid while the vector grows. Row i shows vector element i: rows are ordered by
// item id and ids grow in the order items are appended.

#include "main/convert/FileItem.h"

#include "ui/DialogBuilder.h"
#include "ui/ListUI.h"

#include <memory>
#include <vector>

class CLineListUI : public DuiLib::CListUI
{
public:
    CLineListUI() = default;
    CLineListUI(const CLineListUI&) = delete;
    CLineListUI& operator=(const CLineListUI&) = delete;

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;

    // Builds a row for the item, which must outlive the row; false when no row could be built
    // or the list refused it.
    bool AddLine(FileItem* item);
    // Builds the new item's row and appends the item to the tab's items. When the row cannot
    // be built the item is dropped and the vector left as it was, so rows and items stay in step.
    bool AddLine(std::vector<std::unique_ptr<FileItem>>& items, std::unique_ptr<FileItem> item);
    // Removes (and later destroys) row index; its item is the caller's to erase.
    bool RemoveLine(int index);
    // false for an index outside the rows, leaving *out untouched.
    bool GetLineItem(int index, FileItem** out) const;
    // Orders the rows by ascending item id and refreshes every row from its item.
    void SortLines();
    // Copies the row's item into the row's controls.
    static void RefreshLine(DuiLib::CControlUI* row);

    // The file the rows are built from; the list reads it once and keeps the markup.
    static constexpr const wchar_t* kRowSkin = L"LineItem.xml";

private:
    DuiLib::CControlUI* BuildRow();

    DuiLib::CDialogBuilder m_rowBuilder;
};

// Sort predicate of the rows: the id of a's item is below the id of b's (rows without an
// item go last).
bool CompareLineId(DuiLib::CControlUI* a, DuiLib::CControlUI* b);
