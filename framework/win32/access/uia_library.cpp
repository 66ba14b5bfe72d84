/*
 * Fills a table of function pointers from two system DLLs and hands out one shared, constant copy
 * of it. load() leaves null whatever it cannot find, without stopping, and complete() then judges
 * the table as a whole. A caller so gets either a table whose required entries can all be called,
 * or null.
 */
#include "framework/win32/access/uia_library.h"

#include <cstring>

namespace fw::win32 {

namespace {

HMODULE load_system_library(wchar_t const* name) noexcept
{
    // From System32 alone, never from the program's folder or the current one.
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Windows 7 without its 2011 loader update refuses the flag.
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
        module = LoadLibraryW(name);
    return module;
}

// A null module gives a null function, so a DLL that failed to load needs no branch of its own:
// complete() finds the gap.
template<typename Function>
void look_up(HMODULE module, char const* name, Function& function) noexcept
{
    FARPROC found = module ? GetProcAddress(module, name) : nullptr;
    static_assert(sizeof function == sizeof found);
    std::memcpy(&function, &found, sizeof function);
}

UiaLibrary load() noexcept
{
    UiaLibrary library;
    HMODULE core = load_system_library(L"uiautomationcore.dll");
    look_up(core, "UiaReturnRawElementProvider", library.return_raw_element_provider);
    look_up(core, "UiaHostProviderFromHwnd", library.host_provider_from_hwnd);
    look_up(core, "UiaRaiseAutomationEvent", library.raise_automation_event);
    look_up(core, "UiaRaiseAutomationPropertyChangedEvent", library.raise_property_changed_event);
    look_up(core, "UiaRaiseStructureChangedEvent", library.raise_structure_changed_event);
    look_up(core, "UiaClientsAreListening", library.clients_are_listening);
    look_up(core, "UiaRaiseNotificationEvent", library.raise_notification_event);
    look_up(core, "UiaDisconnectProvider", library.disconnect_provider);
    look_up(core, "UiaDisconnectAllProviders", library.disconnect_all_providers);
    HMODULE automation = load_system_library(L"oleaut32.dll");
    look_up(automation, "SysAllocString", library.alloc_string);
    look_up(automation, "SysFreeString", library.free_string);
    look_up(automation, "SafeArrayCreateVector", library.create_vector);
    look_up(automation, "SafeArrayPutElement", library.put_element);
    look_up(automation, "SafeArrayDestroy", library.destroy_array);
    return library;
}

// Leaves out raise_notification_event, disconnect_provider and disconnect_all_providers, which
// older Windows lacks; whoever calls one of these must test it for null first.
bool complete(UiaLibrary const& l) noexcept
{
    return l.return_raw_element_provider && l.host_provider_from_hwnd && l.raise_automation_event
        && l.raise_property_changed_event && l.raise_structure_changed_event && l.clients_are_listening
        && l.alloc_string && l.free_string && l.create_vector && l.put_element && l.destroy_array;
}

}

UiaLibrary const* uia_library() noexcept
{
    // Built once, even if two threads arrive together. A failed load is remembered too and not
    // tried again.
    static UiaLibrary const library = load();
    return complete(library) ? &library : nullptr;
}

}
