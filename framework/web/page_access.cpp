/*
 * Sends the form's access nodes and announcements to the page through small JavaScript bridges.
 * When a node has changed or the form is new to the page, the whole list goes again: one begin
 * with the sizes, one call for each node told, then one end. Announced words follow the list, so
 * the page holds the current nodes before it speaks of them. The static pointer to the form last
 * told carries over between calls.
 */
#include "framework/web/page_access.h"

#include "framework/access/access_tree.h"

#include <emscripten.h>

// The page's side lives in board_access.js, reached as Module.boardAccess;
// a page without it is told nothing.
// clang-format off
#ifdef EM_JS_DEPS
EM_JS_DEPS(morvane_page_access, "$UTF8ToString");
#endif
EM_JS(void, js_access_begin, (int count, int client_width, int client_height, int rows, int columns), {
    if (Module.boardAccess) Module.boardAccess.begin(count, client_width, client_height, rows, columns);
});
EM_JS(void, js_access_node, (int index, int role, int shown, int available, int tab_stop, int left, int top,
                             int width, int height, int row, int column, char const* name, int name_length), {
    if (Module.boardAccess)
        Module.boardAccess.node(index, { role, shown: shown !== 0, available: available !== 0, tabStop: tab_stop !== 0,
                                         left, top, width, height, row, column, name: UTF8ToString(name, name_length) });
});
EM_JS(void, js_access_end, (), { if (Module.boardAccess) Module.boardAccess.end(); });
EM_JS(void, js_access_say, (char const* text, int length), {
    if (Module.boardAccess) Module.boardAccess.say(UTF8ToString(text, length));
});
// clang-format on

namespace fw::web {

namespace {

// Only compared by address, never dereferenced, so it may outlast the form it names.
TForm const* told_form = nullptr;

// These numbers are the page script's side of the contract: a new role needs its own case here, or
// it goes out as 0, like None.
int role_number(TAccessRole role)
{
    switch (role) {
    case TAccessRole::None: return 0;
    case TAccessRole::Cell: return 1;
    case TAccessRole::Button: return 2;
    case TAccessRole::Status: return 3;
    }
    return 0;
}

}

void forget_page_access() { told_form = nullptr; }

void tell_page_access(TForm& form)
{
    AccessChanges const changes = form.TakeAccessChanges();
    bool const first = told_form != &form || changes.first;
    if (first || !changes.changed.empty()) {
        told_form = &form;
        AccessTree const& tree = form.Access();
        auto const& nodes = tree.Nodes();
        js_access_begin(static_cast<int>(nodes.size()), form.ClientWidth(), form.ClientHeight(), tree.Grid().Rows(),
            tree.Grid().Columns());
        // The cells first, in the grid's reading order, which the page keeps.
        auto tell = [&](std::size_t i) {
            AccessNode const& node = nodes[i];
            // A cell's Tab stop is the page's to move (the grid's roving
            // focus); a button is one where the keyboard rules say so.
            bool tab_stop = node.role == TAccessRole::Button && form.IsTabStop(i);
            // The name goes as a pointer and a byte length, and is decoded into a JavaScript
            // string during the call.
            js_access_node(static_cast<int>(i), role_number(node.role), node.shown ? 1 : 0, node.available ? 1 : 0,
                tab_stop ? 1 : 0, node.bounds.left, node.bounds.top, node.bounds.width, node.bounds.height, node.row,
                node.column, node.name.data(), static_cast<int>(node.name.size()));
        };
        for (AccessGrid::Cell const& cell : tree.Grid().Cells())
            tell(cell.node);
        // Each node keeps its index in the tree whatever the sending order: with a button at 0 and
        // cells at 1 and 2, the calls carry 1, 2, 0.
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].role != TAccessRole::Cell)
                tell(i);
        js_access_end();
    }
    if (!first && !changes.said.empty())
        js_access_say(changes.said.data(), static_cast<int>(changes.said.size()));
}

}
