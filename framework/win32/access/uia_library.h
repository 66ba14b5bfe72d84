// uiautomationcore.dll and the few oleaut32 functions its answers need,
// loaded at the first call, that is at the first WM_GETOBJECT asking for UI
// Automation: a session without assistive technology never maps them.
// Nothing is linked against them, so the program still imports only the
// DLLs that every Windows has.
#pragma once

#include "framework/win32/access/uia_declarations.h"

namespace fw::win32 {

struct UiaLibrary {
    uia::ReturnRawElementProvider return_raw_element_provider = nullptr;
    uia::HostProviderFromHwnd host_provider_from_hwnd = nullptr;
    uia::RaiseAutomationEvent raise_automation_event = nullptr;
    uia::RaisePropertyChangedEvent raise_property_changed_event = nullptr;
    uia::RaiseStructureChangedEvent raise_structure_changed_event = nullptr;
    uia::ClientsAreListening clients_are_listening = nullptr;
    // Windows 10 1709 and later; null before.
    uia::RaiseNotificationEvent raise_notification_event = nullptr;
    // Windows 8 and later; null before.
    uia::DisconnectProvider disconnect_provider = nullptr;
    uia::DisconnectAllProviders disconnect_all_providers = nullptr;

    uia::AllocString alloc_string = nullptr;
    uia::FreeString free_string = nullptr;
    uia::CreateVector create_vector = nullptr;
    uia::PutElement put_element = nullptr;
    uia::DestroyArray destroy_array = nullptr;
};

// Loads the libraries at the first call and answers the same from then on:
// null where a function that every Windows 7 has is missing.
UiaLibrary const* uia_library() noexcept;

}
