// The ATK objects of the board's window, shared by the tree that tells the
// bridge of changes (atk_tree.cpp) and the objects' answers to it
// (atk_objects.cpp): their kinds, the one tree they answer from, and the
// GObject types that give each kind its interfaces.
#pragma once

#include "framework/x11/access/atk_api.h"
#include "framework/x11/access/atk_tree.h"

#include <string>
#include <vector>

namespace fw::x11 {

namespace atk {

enum class Kind { Application, Frame, Sheet, Table, Cell, Button, StatusBar, Notice };

// Every object is one of these; its class and interfaces follow its kind.
struct Object {
    AtkObject atk;
    Kind kind;
    std::size_t node; // Cell and Button: the access node's index
};

inline Object* object_of(void* pointer) { return static_cast<Object*>(pointer); }
inline AtkObject* as_atk(Object* object) { return object ? &object->atk : nullptr; }

// The functions opened at run time, once loaded.
extern AtkApi const* api;

struct Types {
    GType plain, shaped, frame, table, pressable, cell;
};
// Registered at the first call.
Types const& types();
Object* make(GType type, Kind kind, std::size_t node = 0);
// ATK's AtkUtil hooks, which a toolkit gives: the root, the toolkit's name
// and version, and the global event listeners as GLib emission hooks.
void give_toolkit_hooks();

}

struct AtkTree::Objects {
    Requests requests;
    std::string title;
    AtkView view;
    atk::Object* application = nullptr;
    atk::Object* frame = nullptr;
    atk::Object* sheet = nullptr; // the table's parent
    atk::Object* table = nullptr;
    atk::Object* status_bar = nullptr;
    atk::Object* notice = nullptr;
    std::vector<atk::Object*> cells;    // in creation order
    std::vector<atk::Object*> children; // the frame's: the sheet, the buttons, the status bar
    std::vector<atk::Object*> of_node;  // each node's object; nullptr for a status
    std::vector<std::size_t> statuses;
    std::string status_text; // the status nodes shown, in words
    std::string notice_text; // the last thing said
    bool notice_showing = false;
    bool notifications = false; // ATK has the notification signal (2.50 and later)
    atk::Object* focused = nullptr;
    bool active = false;

    // The emission hooks given for the bridge's global event listeners.
    struct Listener {
        guint signal;
        gulong hook;
    };
    std::vector<Listener> listeners; // id - 1

    // GLib's descriptors while a poll is prepared.
    GMainContext* context = nullptr;
    std::vector<GPollFD> glib_fds;
    gint priority = 0;
    std::size_t first_fd = 0; // where they start in the poll's list
    bool prepared = false;

    Rect device_bounds(atk::Object const* object) const;
    AtkObject* parent_of(atk::Object const* object) const;
    std::vector<atk::Object*> const* children_of(atk::Object const* object) const;
    std::vector<AccessNode> const& nodes() const;
    AccessNode const* node_of(atk::Object const* object) const;
    std::string status_words() const;
    void say(std::string const& words);
};

namespace atk {
// The one tree: ATK's root is a global.
extern AtkTree::Objects* tree;
}

}
