// ATK, its AT-SPI bridge and GLib, opened at run time: the program links
// none of them, so that without assistive technology none is mapped. The
// headers give the types; every call goes through this table.
#pragma once

#include <atk-bridge.h>
#include <atk/atk.h>

namespace fw::x11 {

// The single list of what is opened, expanded twice: AtkApi makes a member of each row, and
// load_atk() makes a lookup of it. The first argument must name a member of Libraries in
// atk_api.cpp, the second a function the ATK or GLib headers declare, spelled as its library
// exports it, because it is also turned into the string given to dlsym. F(glib, g_free) thus
// becomes a member g_free and a search for "g_free" in the glib handle. A row makes its function
// required: where a library lacks it, load_atk() returns nullptr and AtkTree::start() gives no
// tree.
#define MORVANE_ATK_FUNCTIONS(F)                                                                                       \
    F(glib, g_free)                                                                                                    \
    F(glib, g_malloc)                                                                                                  \
    F(glib, g_strdup)                                                                                                  \
    F(glib, g_strsplit)                                                                                                \
    F(glib, g_strfreev)                                                                                                \
    F(glib, g_slist_append)                                                                                            \
    F(glib, g_ptr_array_new)                                                                                           \
    F(glib, g_timeout_add)                                                                                             \
    F(glib, g_main_context_default)                                                                                    \
    F(glib, g_main_context_acquire)                                                                                    \
    F(glib, g_main_context_prepare)                                                                                    \
    F(glib, g_main_context_query)                                                                                      \
    F(glib, g_main_context_check)                                                                                      \
    F(glib, g_main_context_dispatch)                                                                                   \
    F(gobject, g_type_register_static)                                                                                 \
    F(gobject, g_type_add_interface_static)                                                                            \
    F(gobject, g_type_from_name)                                                                                       \
    F(gobject, g_type_class_ref)                                                                                       \
    F(gobject, g_type_class_peek_parent)                                                                               \
    F(gobject, g_object_new)                                                                                           \
    F(gobject, g_object_ref)                                                                                           \
    F(gobject, g_object_unref)                                                                                         \
    F(gobject, g_object_notify)                                                                                        \
    F(gobject, g_signal_lookup)                                                                                        \
    F(gobject, g_signal_emit_by_name)                                                                                  \
    F(gobject, g_signal_add_emission_hook)                                                                             \
    F(gobject, g_signal_remove_emission_hook)                                                                          \
    F(atk, atk_object_get_type)                                                                                        \
    F(atk, atk_component_get_type)                                                                                     \
    F(atk, atk_action_get_type)                                                                                        \
    F(atk, atk_table_get_type)                                                                                         \
    F(atk, atk_table_cell_get_type)                                                                                    \
    F(atk, atk_window_get_type)                                                                                        \
    F(atk, atk_util_get_type)                                                                                          \
    F(atk, atk_state_set_new)                                                                                          \
    F(atk, atk_state_set_add_state)                                                                                    \
    F(atk, atk_object_notify_state_change)                                                                             \
    F(atk, atk_get_version)                                                                                            \
    F(bridge, atk_bridge_adaptor_init)

// Members bear the functions' own names, so a call reads as the plain C call with `api->` before
// it. Some GLib versions also define a few of these names as macros with arguments, which would
// expand inside such a call; writing `(api->g_object_ref)(object)` prevents it, as the name is
// then not followed directly by an opening parenthesis. The null defaults let load_atk() empty the
// whole table by assigning {}.
struct AtkApi {
// The pointer's type comes from the header's declaration, so g_malloc becomes a `gpointer
// (*)(gsize)` and a call with wrong arguments fails to compile. decltype does not evaluate its
// operand, which leaves the linker no reference to resolve. The `::` is needed because the member
// being declared has the same name as the function. `library` is not used in this expansion;
// load_atk() needs it.
#define MORVANE_ATK_MEMBER(library, name) decltype(&::name) name = nullptr;
    // Rows may stand in any order, as each pointer is filled by name and not by position.
    MORVANE_ATK_FUNCTIONS(MORVANE_ATK_MEMBER)
#undef MORVANE_ATK_MEMBER
};

// Opens the libraries and finds every function, once; nullptr, with
// nothing kept open, where one is missing.
AtkApi const* load_atk();

}
