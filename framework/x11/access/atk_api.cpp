/*
 * Opens four shared libraries, looks up the listed functions and hands out one static table of
 * pointers to them. The first call does the work; later calls repeat its outcome, success or
 * failure. The table is all or nothing, so a caller that gets one need not test its entries.
 */
#include "framework/x11/access/atk_api.h"

#include <dlfcn.h>

#include <initializer_list>

namespace fw::x11 {

namespace {

struct Libraries {
    void* glib = nullptr;
    void* gobject = nullptr;
    void* atk = nullptr;
    void* bridge = nullptr;
};

void close_all(Libraries& libraries)
{
    // Dependants go before what they depend on. Null entries are skipped, since a failed load may
    // have opened only some.
    for (void* handle : { libraries.bridge, libraries.atk, libraries.gobject, libraries.glib })
        if (handle)
            dlclose(handle);
}

}

AtkApi const* load_atk()
{
    static AtkApi api;
    static bool tried = false;
    static bool loaded = false;
    if (tried)
        return loaded ? &api : nullptr;
    // Set before the work, so that a failure is not retried.
    tried = true;
    // The names of their run-time packages' sonames; the bridge brings the
    // others in with it. Never closed once found: GLib's types stay
    // registered for the life of the process.
    Libraries libraries;
    libraries.bridge = dlopen("libatk-bridge-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    libraries.atk = dlopen("libatk-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
    libraries.gobject = dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    libraries.glib = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!libraries.bridge || !libraries.atk || !libraries.gobject || !libraries.glib) {
        close_all(libraries);
        return nullptr;
    }
    bool found = true;
#define MORVANE_ATK_FIND(library, name)                                                                                \
    api.name = reinterpret_cast<decltype(&::name)>(dlsym(libraries.library, #name));                                   \
    found = found && api.name != nullptr;
    MORVANE_ATK_FUNCTIONS(MORVANE_ATK_FIND)
#undef MORVANE_ATK_FIND
    if (!found) {
        close_all(libraries);
        // The addresses found point into libraries just closed.
        api = {};
        return nullptr;
    }
    loaded = true;
    return &api;
}

}
