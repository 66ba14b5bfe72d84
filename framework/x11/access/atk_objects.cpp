/*
 * Answers what assistive technology asks about the window. ATK calls the functions installed in
 * the class and interface tables; they turn the pointer they get into an Object and read from the
 * one shared tree, for cells and buttons through the access node at the object's index. types()
 * registers the GObject types, whose inheritance decides which interfaces a kind has, and make()
 * stamps a new instance with its kind and node. AtkTree::start() sets `api` before the types are
 * made and `tree` before the bridge starts. Once the nodes are forgotten the objects live on and
 * node lookups yield nullptr.
 */
#include "framework/x11/access/atk_objects.h"

#include "framework/words.h"

#include <algorithm>

namespace fw::x11 {

namespace atk {

// types() and make() call through this, so it has to be set before either runs.
AtkApi const* api = nullptr;
// AtkTree's destructor releases the tree without clearing this pointer, so objects the bridge
// still holds can go on answering.
AtkTree::Objects* tree = nullptr;

namespace {

// --- AtkObject -----------------------------------------------------------

gchar const* object_name(AtkObject* accessible)
{
    // The names returned are borrowed: the caller must not free them, and a later update may
    // replace the text.
    Object const* object = object_of(accessible);
    switch (object->kind) {
    case Kind::Application:
    case Kind::Frame: return tree->title.c_str();
    // TRANSLATORS: the grid of the number tiles, as a screen reader names it.
    case Kind::Table: return tr_in("grid", "Numbers").data();
    case Kind::StatusBar: return tree->status_text.c_str();
    case Kind::Notice: return tree->notice_text.c_str();
    default: break;
    }
    // A sheet has no node and so gets the empty name, as does a cell or button whose nodes are
    // forgotten.
    AccessNode const* node = tree->node_of(object);
    return node ? node->name.c_str() : "";
}

AtkRole object_role(AtkObject* accessible)
{
    switch (object_of(accessible)->kind) {
    case Kind::Application: return ATK_ROLE_APPLICATION;
    case Kind::Frame: return ATK_ROLE_FRAME;
    // Orca reads a whole row of a table as its row changes, but a cell
    // alone in a spreadsheet (its readFullRowInSpreadSheet, off by
    // default); it knows a spreadsheet's table by this ancestor. The
    // board's grid is walked cell by cell as a sheet's is.
    case Kind::Sheet: return ATK_ROLE_DOCUMENT_SPREADSHEET;
    case Kind::Table: return ATK_ROLE_TABLE;
    case Kind::Cell: return ATK_ROLE_TABLE_CELL;
    case Kind::Button: return ATK_ROLE_PUSH_BUTTON;
    case Kind::StatusBar: return ATK_ROLE_STATUSBAR;
    case Kind::Notice: return ATK_ROLE_NOTIFICATION;
    }
    return ATK_ROLE_UNKNOWN;
}

// The parent is lent without a new reference, unlike the child that object_child() returns.
AtkObject* object_parent(AtkObject* accessible) { return tree->parent_of(object_of(accessible)); }

gint object_child_count(AtkObject* accessible)
{
    auto const* children = tree->children_of(object_of(accessible));
    return children ? static_cast<gint>(children->size()) : 0;
}

AtkObject* object_child(AtkObject* accessible, gint index)
{
    auto const* children = tree->children_of(object_of(accessible));
    // Negative indices are refused before the cast, which would turn -1 into a huge unsigned
    // number.
    if (!children || index < 0 || static_cast<std::size_t>(index) >= children->size())
        return nullptr;
    // ATK's ref_child gives the caller a reference of its own to release; without this one the
    // caller's unref would use up the tree's.
    AtkObject* child = as_atk((*children)[static_cast<std::size_t>(index)]);
    (api->g_object_ref)(child);
    return child;
}

gint object_index_in_parent(AtkObject* accessible)
{
    Object* object = object_of(accessible);
    AtkObject* parent = tree->parent_of(object);
    if (!parent)
        return -1;
    auto const* siblings = tree->children_of(object_of(parent));
    if (!siblings)
        return -1;
    // Looks in the same list object_child() indexes, so the two agree. With two buttons, the
    // frame's children are the sheet at 0, the buttons at 1 and 2 and the status bar at 3. A cell
    // or button dropped by forget_nodes() is no longer listed and gets -1.
    auto at = std::find(siblings->begin(), siblings->end(), object);
    return at == siblings->end() ? -1 : static_cast<gint>(at - siblings->begin());
}

AtkStateSet* object_states(AtkObject* accessible)
{
    Object const* object = object_of(accessible);
    // A new set for each call, which the caller owns.
    AtkStateSet* set = api->atk_state_set_new();
    auto add = [set](AtkStateType state) { api->atk_state_set_add_state(set, state); };
    switch (object->kind) {
    case Kind::Application: break;
    case Kind::Frame:
        if (tree->active)
            add(ATK_STATE_ACTIVE);
        // The frame also takes the four states below, active or not.
        [[fallthrough]];
    case Kind::Sheet:
    case Kind::Table:
    case Kind::StatusBar:
        for (AtkStateType state : { ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING })
            add(state);
        break;
    case Kind::Notice:
        // Follows say(), which turns showing off and on again so that a reader hears of each
        // notice as a new one.
        if (tree->notice_showing) {
            add(ATK_STATE_VISIBLE);
            add(ATK_STATE_SHOWING);
        }
        break;
    case Kind::Cell:
    case Kind::Button:
        if (AccessNode const* node = tree->node_of(object)) {
            if (node->shown) {
                add(ATK_STATE_VISIBLE);
                add(ATK_STATE_SHOWING);
            }
            // As on the web: a control the board would ignore now (crossed
            // out, disabled, the board busy) is not enabled.
            if (node->available) {
                add(ATK_STATE_ENABLED);
                add(ATK_STATE_SENSITIVE);
            }
            // Focusable follows `enabled`, the flag component_grab_focus() tests, and not
            // `available`: a control that ignores clicks for now can still take the focus and be
            // read.
            if (node->enabled)
                add(ATK_STATE_FOCUSABLE);
            if (tree->focused == object)
                add(ATK_STATE_FOCUSED);
        }
        break;
    }
    return set;
}

// Appends one pair and returns the list's head, which is new when `set` is null, so callers must
// keep the result. The pair and both strings come from GLib's allocator because whoever receives
// the set frees them with g_free.
AtkAttributeSet* attribute(AtkAttributeSet* set, char const* name, char const* value)
{
    auto* pair = static_cast<AtkAttribute*>(api->g_malloc(sizeof(AtkAttribute)));
    pair->name = (api->g_strdup)(name);
    pair->value = (api->g_strdup)(value);
    return api->g_slist_append(set, pair);
}

AtkAttributeSet* object_attributes(AtkObject* accessible)
{
    AtkAttributeSet* set = nullptr;
    Kind kind = object_of(accessible)->kind;
    if (kind == Kind::StatusBar || kind == Kind::Notice) {
        // Said when it changes, without cutting into other speech.
        set = attribute(set, "live", "polite");
        set = attribute(set, "container-live", "polite");
        set = attribute(set, "atomic", "true");
        set = attribute(set, "container-atomic", "true");
    }
    return set;
}

// The language of every name, so that a reader picks its voice. ATK's own
// answer is the C library's LC_MESSAGES locale, which the program never sets.
gchar const* object_locale(AtkObject*) { return words_language().c_str(); }

// Runs once for the plain type. The types derived from it pass no class_init of their own, since
// GObject starts a derived class as a copy of its parent's and the pointers come along.
void object_class_init(gpointer klass, gpointer)
{
    auto* atk = static_cast<AtkObjectClass*>(klass);
    atk->get_name = object_name;
    atk->get_role = object_role;
    atk->get_parent = object_parent;
    atk->get_n_children = object_child_count;
    atk->ref_child = object_child;
    atk->get_index_in_parent = object_index_in_parent;
    atk->ref_state_set = object_states;
    atk->get_attributes = object_attributes;
    atk->get_object_locale = object_locale;
}

// --- AtkComponent ----------------------------------------------------------

void component_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords)
{
    Object const* object = object_of(component);
    Rect bounds = tree->device_bounds(object);
    // device_bounds() is relative to the window, which is what ATK_XY_WINDOW wants, so only the
    // other two systems need a shift.
    if (coords == ATK_XY_SCREEN) {
        Point origin = tree->requests.window_origin();
        bounds.left += origin.x;
        bounds.top += origin.y;
    } else if (coords == ATK_XY_PARENT) {
        // A cell 120 from the window's left in a table 40 from it gets x = 80.
        if (AtkObject* parent = tree->parent_of(object)) {
            Rect outer = tree->device_bounds(object_of(parent));
            bounds.left -= outer.left;
            bounds.top -= outer.top;
        }
    }
    // The caller may pass null for a value it doesn't want.
    if (x)
        *x = bounds.left;
    if (y)
        *y = bounds.top;
    if (width)
        *width = bounds.width;
    if (height)
        *height = bounds.height;
}

AtkLayer component_layer(AtkComponent* component)
{
    return object_of(component)->kind == Kind::Frame ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

gboolean component_grab_focus(AtkComponent* component)
{
    Object const* object = object_of(component);
    AccessNode const* node = tree->node_of(object);
    if (!node || !node->enabled)
        return FALSE;
    // TRUE says that the request was passed on. The focused state itself changes when
    // AtkTree::update() sees the board's new focus.
    tree->requests.focus(object->node);
    return TRUE;
}

void component_init(gpointer iface, gpointer)
{
    auto* component = static_cast<AtkComponentIface*>(iface);
    component->get_extents = component_extents;
    component->get_layer = component_layer;
    component->grab_focus = component_grab_focus;
}

// --- AtkAction -------------------------------------------------------------

gboolean action_do(AtkAction* action, gint index)
{
    AccessNode const* node = tree->node_of(object_of(action));
    // Index 0 is the one action there is. The test is on `available`, the flag behind the enabled
    // state, so what is reported as enabled is what can be clicked.
    if (index != 0 || !node || !node->available)
        return FALSE;
    // Inside the bridge's dispatch: the click is queued to the loop.
    tree->requests.click(object_of(action)->node);
    return TRUE;
}

gint action_count(AtkAction*) { return 1; }

gchar const* action_name(AtkAction*, gint index) { return index == 0 ? "click" : nullptr; }

gchar const* action_description(AtkAction*, gint index) { return index == 0 ? "" : nullptr; }

void action_init(gpointer iface, gpointer)
{
    auto* action = static_cast<AtkActionIface*>(iface);
    action->do_action = action_do;
    action->get_n_actions = action_count;
    action->get_name = action_name;
    action->get_localized_name = action_name;
    action->get_description = action_description;
}

// --- AtkTable and AtkTableCell ----------------------------------------------

// The cell's index in the table: its place in creation order.
gint cell_index_at(gint row, gint column)
{
    // Gives -1 where the grid has no cell at that place, and also once the nodes are forgotten.
    auto node = tree->view.tree ? tree->view.tree->Grid().CellAt(row, column) : std::nullopt;
    if (!node)
        return -1;
    // Node indices count buttons and statuses too, cell indices only cells: if nodes 0 and 1 are a
    // button and a status and node 2 is the first cell, that cell has index 0. This matches the
    // child index, since the table's children are this same list.
    auto at = std::find(tree->cells.begin(), tree->cells.end(), tree->of_node[*node]);
    return at == tree->cells.end() ? -1 : static_cast<gint>(at - tree->cells.begin());
}

// The node of the cell at `index`; nullptr for none.
AccessNode const* table_cell_node(gint index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= tree->cells.size())
        return nullptr;
    // The way back from cell_index_at(), so an index it gave leads to the row and column of the
    // same cell.
    return tree->node_of(tree->cells[static_cast<std::size_t>(index)]);
}

AtkObject* table_ref_at(AtkTable*, gint row, gint column)
{
    gint index = cell_index_at(row, column);
    if (index < 0)
        return nullptr;
    // The caller gets its own reference, as from object_child().
    AtkObject* cell = as_atk(tree->cells[static_cast<std::size_t>(index)]);
    (api->g_object_ref)(cell);
    return cell;
}

gint table_index_at(AtkTable*, gint row, gint column) { return cell_index_at(row, column); }

gint table_row_at(AtkTable*, gint index)
{
    AccessNode const* node = table_cell_node(index);
    return node ? node->row : -1;
}

gint table_column_at(AtkTable*, gint index)
{
    AccessNode const* node = table_cell_node(index);
    return node ? node->column : -1;
}

// Rows and columns are 0 without a view tree, so that a reader finds an empty table.
gint table_rows(AtkTable*) { return tree->view.tree ? tree->view.tree->Grid().Rows() : 0; }
gint table_columns(AtkTable*) { return tree->view.tree ? tree->view.tree->Grid().Columns() : 0; }
// Serves both row and column extents, as no cell is merged with another.
gint table_span(AtkTable*, gint, gint) { return 1; }

void table_init(gpointer iface, gpointer)
{
    auto* table = static_cast<AtkTableIface*>(iface);
    table->ref_at = table_ref_at;
    table->get_index_at = table_index_at;
    table->get_row_at_index = table_row_at;
    table->get_column_at_index = table_column_at;
    table->get_n_rows = table_rows;
    table->get_n_columns = table_columns;
    table->get_row_extent_at = table_span;
    table->get_column_extent_at = table_span;
}

gboolean cell_position(AtkTableCell* cell, gint* row, gint* column)
{
    AccessNode const* node = tree->node_of(object_of(cell));
    if (!node)
        return FALSE;
    if (row)
        *row = node->row;
    if (column)
        *column = node->column;
    return TRUE;
}

gint cell_span(AtkTableCell*) { return 1; }

gboolean cell_row_column_span(AtkTableCell* cell, gint* row, gint* column, gint* row_span, gint* column_span)
{
    // The spans are written even when the position then fails; in that case `row` and `column` are
    // left untouched.
    if (row_span)
        *row_span = 1;
    if (column_span)
        *column_span = 1;
    return cell_position(cell, row, column);
}

// The bridge unrefs the header arrays it is given, a null one too (seen:
// GLib-CRITICAL from g_ptr_array_unref for each cell Orca read).
GPtrArray* cell_no_headers(AtkTableCell*) { return api->g_ptr_array_new(); }

AtkObject* cell_table(AtkTableCell*)
{
    // Referenced for the caller, who releases it.
    AtkObject* table = as_atk(tree->table);
    (api->g_object_ref)(table);
    return table;
}

void table_cell_init(gpointer iface, gpointer)
{
    auto* cell = static_cast<AtkTableCellIface*>(iface);
    cell->get_position = cell_position;
    cell->get_row_span = cell_span;
    cell->get_column_span = cell_span;
    cell->get_row_column_span = cell_row_column_span;
    cell->get_table = cell_table;
    cell->get_column_header_cells = cell_no_headers;
    cell->get_row_header_cells = cell_no_headers;
}

// --- the toolkit's hooks: AtkUtil -------------------------------------------

// "Toolkit:Type:signal": an emission hook on that signal of that type. Types
// this program never made have no signals to hook, and get 0.
guint add_global_listener(GSignalEmissionHook listener, gchar const* event_type)
{
    // At most three pieces: "Atk:AtkObject:state-change" is looked up as signal "state-change" on
    // type AtkObject, and the first piece is not used. A string with only two, such as
    // "window:create", has null as its third and gets 0.
    gchar** pieces = api->g_strsplit(event_type, ":", 3);
    guint id = 0;
    if (pieces && pieces[0] && pieces[1] && pieces[2]) {
        GType type = api->g_type_from_name(pieces[1]);
        guint signal = type ? api->g_signal_lookup(pieces[2], type) : 0;
        if (signal) {
            // The hook's data is a copy of the event's name, because the caller's string may not
            // outlive the call. GLib frees the copy with g_free when the hook goes.
            gulong hook
                = api->g_signal_add_emission_hook(signal, 0, listener, (api->g_strdup)(event_type), api->g_free);
            tree->listeners.push_back({ signal, hook });
            // The id is the position plus one, which keeps 0 free for failure: the first listener
            // gets 1.
            id = static_cast<guint>(tree->listeners.size());
        }
    }
    api->g_strfreev(pieces);
    return id;
}

void remove_global_listener(guint id)
{
    if (id == 0 || id > tree->listeners.size())
        return;
    auto& listener = tree->listeners[id - 1];
    if (listener.hook)
        api->g_signal_remove_emission_hook(listener.signal, listener.hook);
    // The entry is cleared and not erased, since erasing would shift the ids of later listeners. A
    // second removal of the same id then does nothing.
    listener.hook = 0;
}

// The hooks outlast a bridge that failed to start, when start() has set `tree` back to null.
AtkObject* util_root() { return tree ? as_atk(tree->application) : nullptr; }
gchar const* util_toolkit_name() { return "Morvane"; }
gchar const* util_toolkit_version() { return "3.0"; }

}

// --- types ------------------------------------------------------------------

GType register_type(GType parent, char const* name, GClassInitFunc class_init)
{
    GTypeInfo info {};
    info.class_size = sizeof(AtkObjectClass);
    info.class_init = class_init;
    // Room for the kind and node after the AtkObject. As the AtkObject comes first, one address
    // serves as both, which object_of() and as_atk() rely on.
    info.instance_size = sizeof(Object);
    return api->g_type_register_static(parent, name, &info, static_cast<GTypeFlags>(0));
}

void add_interface(GType type, GType iface, GInterfaceInitFunc init)
{
    GInterfaceInfo info {};
    info.interface_init = init;
    api->g_type_add_interface_static(type, iface, &info);
}

// Registers on the first call only, as GLib refuses a type name that is already taken. Parents
// come before the types derived from them, and each interface is added before an instance exists.
// A derived type has its parent's interfaces too: a cell gets AtkComponent from `shaped`,
// AtkAction from `pressable` and adds AtkTableCell.
Types const& types()
{
    static Types const made = [] {
        Types t {};
        t.plain = register_type(api->atk_object_get_type(), "MorvaneAccessible", object_class_init);
        t.shaped = register_type(t.plain, "MorvaneAccessibleComponent", nullptr);
        add_interface(t.shaped, api->atk_component_get_type(), component_init);
        t.frame = register_type(t.shaped, "MorvaneAccessibleFrame", nullptr);
        // No functions to fill in: the interface is there for its signals, such as the "activate"
        // and "deactivate" that AtkTree emits on the frame.
        add_interface(t.frame, api->atk_window_get_type(), nullptr);
        t.table = register_type(t.shaped, "MorvaneAccessibleTable", nullptr);
        add_interface(t.table, api->atk_table_get_type(), table_init);
        t.pressable = register_type(t.shaped, "MorvaneAccessibleButton", nullptr);
        add_interface(t.pressable, api->atk_action_get_type(), action_init);
        t.cell = register_type(t.pressable, "MorvaneAccessibleCell", nullptr);
        add_interface(t.cell, api->atk_table_cell_get_type(), table_cell_init);
        return t;
    }();
    return made;
}

// The caller owns the one reference. GObject hands out zeroed memory, so the kind must be set
// before anything asks the object a question.
Object* make(GType type, Kind kind, std::size_t node)
{
    auto* object = object_of(api->g_object_new(type, nullptr));
    object->kind = kind;
    object->node = node;
    return object;
}

void give_toolkit_hooks()
{
    // Writes to ATK's own class, so the hooks hold for the whole process. The class reference is
    // kept, which keeps the class and these pointers in place.
    auto* util = static_cast<AtkUtilClass*>(api->g_type_class_ref(api->atk_util_get_type()));
    util->add_global_event_listener = add_global_listener;
    util->remove_global_event_listener = remove_global_listener;
    util->get_root = util_root;
    util->get_toolkit_name = util_toolkit_name;
    util->get_toolkit_version = util_toolkit_version;
}

}

using atk::api;
using atk::as_atk;
using atk::Kind;
using atk::Object;

std::vector<AccessNode> const& AtkTree::Objects::nodes() const
{
    // Gives the reference something to bind to when there is no tree; callers then see a size of
    // 0.
    static std::vector<AccessNode> const none;
    return view.tree ? view.tree->Nodes() : none;
}

AccessNode const* AtkTree::Objects::node_of(Object const* object) const
{
    // The kind is tested because other objects hold node 0 by default and would otherwise pass for
    // the first node. The bound covers objects that outlive their nodes.
    if ((object->kind != Kind::Cell && object->kind != Kind::Button) || object->node >= nodes().size())
        return nullptr;
    return &nodes()[object->node];
}

AtkObject* AtkTree::Objects::parent_of(Object const* object) const
{
    switch (object->kind) {
    case Kind::Application: return nullptr;
    case Kind::Frame: return as_atk(application);
    case Kind::Table: return as_atk(sheet);
    case Kind::Cell: return as_atk(table);
    case Kind::Notice: return as_atk(status_bar);
    // The sheet, the buttons and the status bar. This must mirror children_of(), or a reader
    // walking up and down would get lost.
    default: return as_atk(frame);
    }
}

std::vector<Object*> const* AtkTree::Objects::children_of(Object const* object) const
{
    // Shared by the kinds with a single child, so a result is good only until the next call for
    // such a kind. Callers use it at once and don't keep it.
    static std::vector<Object*> one;
    switch (object->kind) {
    case Kind::Application: one.assign(1, frame); return &one;
    case Kind::Frame: return &children;
    case Kind::Sheet: one.assign(1, table); return &one;
    case Kind::Table: return &cells;
    case Kind::StatusBar: one.assign(1, notice); return &one;
    default: return nullptr;
    }
}

Rect AtkTree::Objects::device_bounds(Object const* object) const
{
    Rect board {};
    switch (object->kind) {
    case Kind::Application: return {};
    case Kind::Frame: board = { 0, 0, view.client.width, view.client.height }; break;
    case Kind::Sheet:
    case Kind::Table: board = view.tree ? view.tree->Grid().Bounds() : Rect {}; break;
    case Kind::StatusBar:
    case Kind::Notice:
        // The status bar and its notice cover the union of the statuses now shown. If that is
        // empty they fall back to the first status's place, so that they still have a position.
        for (std::size_t index : statuses)
            if (nodes()[index].shown)
                board = board.united(nodes()[index].bounds);
        if (board.empty() && !statuses.empty())
            board = nodes()[statuses.front()].bounds;
        break;
    default:
        if (AccessNode const* node = node_of(object))
            board = node->bounds;
        break;
    }
    // Node and grid bounds are in the board's units; this one conversion gives all kinds but the
    // application device pixels.
    return DeviceRect(board, view.scale);
}

std::string AtkTree::Objects::status_words() const
{
    std::string words;
    for (std::size_t index : statuses) {
        AccessNode const& node = nodes()[index];
        // Hidden and nameless statuses are passed over before the separator is added: "Score 12",
        // a hidden one and "Best 40" give "Score 12. Best 40". AtkTree::update() compares the
        // result with the last to decide whether to announce a change.
        if (!node.shown || node.name.empty())
            continue;
        if (!words.empty())
            words += ". ";
        words += node.name;
    }
    return words;
}

}
