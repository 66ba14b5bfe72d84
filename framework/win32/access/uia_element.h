// One element of the board's window as UI Automation sees it (the root, the
// grid or an access node; access_snapshot.h has the tree), answered from the
// shared snapshot on whatever thread UI Automation calls. Invoke and
// SetFocus are posted to the loop as requests; nothing here reads the form.
#pragma once

#include "framework/win32/access/access_snapshot.h"
#include "framework/win32/access/uia_library.h"

#include <atomic>
#include <memory>

namespace fw::win32 {

// The message that carries a request to the loop: wparam one of these,
// lparam the node.
constexpr UINT automation_request_message = WM_APP + 2;
enum class AutomationRequest : WPARAM { Invoke = 1, Focus = 2 };

// Ends through Release() alone (uia_declarations.h says why the interfaces
// have no virtual destructor).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class UiaElement final : public IRawElementProviderSimple,
                         public IRawElementProviderFragment,
                         public IRawElementProviderFragmentRoot,
                         public uia::IInvokeProvider,
                         public uia::IGridProvider,
                         public uia::IGridItemProvider,
                         public uia::ITableProvider {
public:
    // A new element with one reference, or null where memory has run out.
    static UiaElement* make(std::shared_ptr<SharedAccess> access, UiaLibrary const& library, ElementId id) noexcept;

    ElementId id() const noexcept { return m_id; }
    IRawElementProviderSimple* simple() noexcept { return static_cast<IRawElementProviderSimple*>(this); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override;
    ULONG STDMETHODCALLTYPE AddRef() noexcept override;
    ULONG STDMETHODCALLTYPE Release() noexcept override;

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) noexcept override;
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** provider) noexcept override;
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) noexcept override;
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) noexcept override;

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(
        NavigateDirection direction, IRawElementProviderFragment** found) noexcept override;
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) noexcept override;
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) noexcept override;
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) noexcept override;
    HRESULT STDMETHODCALLTYPE SetFocus() noexcept override;
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** root) noexcept override;

    // IRawElementProviderFragmentRoot
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(
        double x, double y, IRawElementProviderFragment** found) noexcept override;
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** focused) noexcept override;

    // IInvokeProvider
    HRESULT STDMETHODCALLTYPE Invoke() noexcept override;

    // IGridProvider
    HRESULT STDMETHODCALLTYPE GetItem(int row, int column, IRawElementProviderSimple** item) noexcept override;
    HRESULT STDMETHODCALLTYPE get_RowCount(int* count) noexcept override;
    HRESULT STDMETHODCALLTYPE get_ColumnCount(int* count) noexcept override;

    // IGridItemProvider
    HRESULT STDMETHODCALLTYPE get_Row(int* row) noexcept override;
    HRESULT STDMETHODCALLTYPE get_Column(int* column) noexcept override;
    HRESULT STDMETHODCALLTYPE get_RowSpan(int* span) noexcept override;
    HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* span) noexcept override;
    HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** grid) noexcept override;

    // ITableProvider
    HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY** headers) noexcept override;
    HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY** headers) noexcept override;
    HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(int* major) noexcept override;

private:
    UiaElement(std::shared_ptr<SharedAccess> access, UiaLibrary const& library, ElementId id) noexcept;
    ~UiaElement() = default;

    // The role of this element's node as the snapshot has it (None for the
    // root and the grid, or for a node that is gone).
    TAccessRole role() const noexcept;
    // Another element of the same window, with a reference for the caller.
    template<typename Interface>
    HRESULT hand_out(ElementId id, Interface** out) const noexcept;
    HRESULT request(AutomationRequest what, bool (*allowed)(AccessNode const&)) noexcept;
    // A cell's row or column (`&AccessNode::row`, `&AccessNode::column`);
    // an alias, which clang-format 14 and 19 lay out alike.
    using CellPlace = int AccessNode::*;
    HRESULT cell_place(CellPlace place, int* out) noexcept;

    std::atomic<ULONG> m_references { 1 };
    std::shared_ptr<SharedAccess> const m_access;
    UiaLibrary const& m_library;
    ElementId const m_id;
};
#pragma GCC diagnostic pop

}
