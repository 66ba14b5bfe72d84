// The parts of UI Automation's provider API that the board's window answers
// with, declared here from Microsoft's documentation.
//
// Debian 12's mingw-w64 ships uiautomationcore.h (the simple, fragment and
// fragment-root interfaces, which are used from it) but lacks the pattern
// interfaces below and the property, pattern, control-type and event ids;
// its uiautomationcoreapi.h does not compile as C++ (a parameter is named
// `new`), and it has no import library for uiautomationcore.dll. So the
// functions are looked up at run time (uia_library.h), and the rest is here,
// under names of our own, so that nothing clashes with a newer header.
#pragma once

#include <windows.h>

#include <ole2.h>
#include <uiautomationcore.h>

namespace fw::win32::uia {

// --- ids, as UIAutomationClient.h numbers them ---
constexpr PATTERNID invoke_pattern = 10000;
constexpr PATTERNID grid_pattern = 10006;
constexpr PATTERNID grid_item_pattern = 10007;
constexpr PATTERNID table_pattern = 10012;

constexpr PROPERTYID runtime_id_property = 30000;
constexpr PROPERTYID control_type_property = 30003;
constexpr PROPERTYID name_property = 30005;
constexpr PROPERTYID has_keyboard_focus_property = 30008;
constexpr PROPERTYID is_keyboard_focusable_property = 30009;
constexpr PROPERTYID is_enabled_property = 30010;
constexpr PROPERTYID automation_id_property = 30011;
constexpr PROPERTYID culture_property = 30015;
constexpr PROPERTYID is_offscreen_property = 30022;
constexpr PROPERTYID live_setting_property = 30135;

constexpr CONTROLTYPEID button_control = 50000;
constexpr CONTROLTYPEID text_control = 50020;
constexpr CONTROLTYPEID data_grid_control = 50028;
constexpr CONTROLTYPEID data_item_control = 50029;

constexpr EVENTID structure_changed_event = 20002;
constexpr EVENTID focus_changed_event = 20005;
constexpr EVENTID live_region_changed_event = 20024;

constexpr int live_setting_polite = 1;    // LiveSetting's Polite
constexpr int children_invalidated = 2;   // StructureChangeType_ChildrenInvalidated
constexpr int row_major = 0;              // RowOrColumnMajor_RowMajor
constexpr int notification_other = 4;     // NotificationKind_Other
constexpr int processing_most_recent = 3; // NotificationProcessing_MostRecent
constexpr int append_runtime_id = 3;      // UiaAppendRuntimeId
constexpr LONG root_object_id = -25;      // UiaRootObjectId

constexpr HRESULT element_not_available = static_cast<HRESULT>(0x80040201); // UIA_E_ELEMENTNOTAVAILABLE
constexpr HRESULT element_not_enabled = static_cast<HRESULT>(0x80040200);   // UIA_E_ELEMENTNOTENABLED

// --- the pattern interfaces ---

// COM objects end through Release(), never through a delete of an
// interface, so COM interfaces have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// {54FCB24B-E18E-47A2-B4D3-ECCBE77599A2}
inline constexpr IID invoke_provider_iid
    = { 0x54fcb24b, 0xe18e, 0x47a2, { 0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2 } };
struct IInvokeProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

// {B17D6187-0907-464B-A168-0EF17A1572B1}
inline constexpr IID grid_provider_iid
    = { 0xb17d6187, 0x0907, 0x464b, { 0xa1, 0x68, 0x0e, 0xf1, 0x7a, 0x15, 0x72, 0xb1 } };
struct IGridProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetItem(int row, int column, IRawElementProviderSimple** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowCount(int* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnCount(int* count) = 0;
};

// {D02541F1-FB81-4D64-AE32-F520F8A6DBD1}
inline constexpr IID grid_item_provider_iid
    = { 0xd02541f1, 0xfb81, 0x4d64, { 0xae, 0x32, 0xf5, 0x20, 0xf8, 0xa6, 0xdb, 0xd1 } };
struct IGridItemProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Row(int* row) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Column(int* column) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowSpan(int* span) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* span) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** grid) = 0;
};

// {9C860395-97B3-490A-B52A-858CC22AF166}
inline constexpr IID table_provider_iid
    = { 0x9c860395, 0x97b3, 0x490a, { 0xb5, 0x2a, 0x85, 0x8c, 0xc2, 0x2a, 0xf1, 0x66 } };
struct ITableProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY** headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY** headers) = 0;
    // RowOrColumnMajor, an enum of int size.
    virtual HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(int* major) = 0;
};
#pragma GCC diagnostic pop

// --- the functions of uiautomationcore.dll and oleaut32.dll that are used ---
using ReturnRawElementProvider = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using RaiseAutomationEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, EVENTID);
using RaisePropertyChangedEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT);
using RaiseStructureChangedEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int*, int);
using RaiseNotificationEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int, BSTR, BSTR);
using ClientsAreListening = BOOL(WINAPI*)();
using DisconnectProvider = HRESULT(WINAPI*)(IRawElementProviderSimple*);
using DisconnectAllProviders = HRESULT(WINAPI*)();

using AllocString = BSTR(WINAPI*)(OLECHAR const*);
using FreeString = void(WINAPI*)(BSTR);
using CreateVector = SAFEARRAY*(WINAPI*)(VARTYPE, LONG, ULONG);
using PutElement = HRESULT(WINAPI*)(SAFEARRAY*, LONG*, void*);
using DestroyArray = HRESULT(WINAPI*)(SAFEARRAY*);

}
