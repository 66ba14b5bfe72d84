/*
 * Answers UI Automation's COM calls for one element, which is little more than an id looked up in
 * the shared snapshot at each call. Questions about the tree run inside SharedAccess::read and
 * give element_not_available once the window has gone. A method that leads to another element
 * finds its id first and makes the new object through hand_out, after the lock has been let go.
 * SetFocus and Invoke only check the node as last published and then post a message to the loop,
 * so the form is never touched from UI Automation's threads.
 */
#include "framework/win32/access/uia_element.h"

#include "framework/rounding.h"
#include "framework/win32/wide_text.h"
#include "framework/words.h"

#include <new>
#include <string>

namespace fw::win32 {

namespace {

// Every answer is made under this: an exception (memory run out while a
// list of children is made) becomes an error code, and nothing unwinds
// into UI Automation's frames.
template<typename Body>
HRESULT guarded(Body const& body) noexcept
{
    // The methods that call this are noexcept, so an exception that got past it would end the
    // process. bad_alloc is caught first to keep its own code.
    try {
        return body();
    } catch (std::bad_alloc const&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// Asked by both QueryInterface and GetPatternProvider, so that the two offer Invoke on the same
// elements.
bool takes_invoke(TAccessRole role) { return role == TAccessRole::Cell || role == TAccessRole::Button; }

// VARIANT_TRUE is -1, not 1, so the bool can't be stored as it is.
void set_bool(VARIANT* value, bool on)
{
    value->vt = VT_BOOL;
    value->boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
}

void set_int(VARIANT* value, int number)
{
    value->vt = VT_I4;
    value->lVal = number;
}

// The type is set only once the string exists: on failure the VARIANT stays empty, and there is
// nothing in it to free. On success the string belongs to whoever receives the VARIANT.
HRESULT set_text(UiaLibrary const& library, VARIANT* value, std::string const& text)
{
    BSTR string = library.alloc_string(widen(text).c_str());
    if (!string)
        return E_OUTOFMEMORY;
    value->vt = VT_BSTR;
    value->bstrVal = string;
    return S_OK;
}

}

// Gives null when memory runs out, which hand_out turns into E_OUTOFMEMORY. The count the object
// starts with is the caller's reference: hand_out adds none.
UiaElement* UiaElement::make(std::shared_ptr<SharedAccess> access, UiaLibrary const& library, ElementId id) noexcept
{
    return new (std::nothrow) UiaElement(std::move(access), library, id);
}

// Sharing ownership of the access keeps it valid for as long as a client holds the element, even
// after the window has gone; the alive flag then turns the calls away.
UiaElement::UiaElement(std::shared_ptr<SharedAccess> access, UiaLibrary const& library, ElementId id) noexcept
    : m_access(std::move(access))
    , m_library(library)
    , m_id(id)
{
}

// None stands for the root, the grid, an id past the end of the list and a window that has gone,
// so a test for Cell or Button fails for all of these.
TAccessRole UiaElement::role() const noexcept
{
    return m_access->read(TAccessRole::None, [this](AccessSnapshot const& s) {
        return m_id >= 0 && static_cast<std::size_t>(m_id) < s.nodes.size()
            ? s.nodes[static_cast<std::size_t>(m_id)].role
            : TAccessRole::None;
    });
}

template<typename Interface>
HRESULT UiaElement::hand_out(ElementId id, Interface** out) const noexcept
{
    *out = nullptr;
    // No such element is not an error: UI Automation takes S_OK with a null pointer as "nothing
    // there", for instance past the last sibling.
    if (id == no_element)
        return S_OK;
    // A new object each time, so two objects may stand for one element; UI Automation tells that
    // they are the same by GetRuntimeId.
    UiaElement* element = make(m_access, m_library, id);
    if (!element)
        return E_OUTOFMEMORY;
    *out = static_cast<Interface*>(element);
    return S_OK;
}

// Each interface is a base of its own with its own address, so the cast must come before the
// pointer is stored as void. IUnknown goes by way of IRawElementProviderSimple every time, since
// COM compares that pointer to tell whether two interfaces belong to one object.
HRESULT UiaElement::QueryInterface(REFIID iid, void** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    TAccessRole const node_role = role();
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRawElementProviderSimple))
        *out = static_cast<IRawElementProviderSimple*>(this);
    else if (IsEqualIID(iid, IID_IRawElementProviderFragment))
        *out = static_cast<IRawElementProviderFragment*>(this);
    else if (IsEqualIID(iid, IID_IRawElementProviderFragmentRoot) && m_id == root_element)
        *out = static_cast<IRawElementProviderFragmentRoot*>(this);
    else if (IsEqualIID(iid, uia::invoke_provider_iid) && takes_invoke(node_role))
        *out = static_cast<uia::IInvokeProvider*>(this);
    else if (IsEqualIID(iid, uia::grid_provider_iid) && m_id == grid_element)
        *out = static_cast<uia::IGridProvider*>(this);
    else if (IsEqualIID(iid, uia::table_provider_iid) && m_id == grid_element)
        *out = static_cast<uia::ITableProvider*>(this);
    else if (IsEqualIID(iid, uia::grid_item_provider_iid) && node_role == TAccessRole::Cell)
        *out = static_cast<uia::IGridItemProvider*>(this);
    if (!*out)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG UiaElement::AddRef() noexcept { return ++m_references; }

ULONG UiaElement::Release() noexcept
{
    // Kept in a local because the member can't be read after the delete.
    ULONG const left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT UiaElement::get_ProviderOptions(ProviderOptions* options) noexcept
{
    if (!options)
        return E_POINTER;
    // Not ProviderOptions_UseComThreading: UI Automation calls on threads of
    // its own whatever the apartment (seen under wine), and with that option
    // in the loop's single-threaded apartment the first navigation
    // deadlocked there. The snapshot answers on any thread instead.
    *options = ProviderOptions_ServerSideProvider;
    return S_OK;
}

// A pattern the element lacks gives S_OK and null, where QueryInterface would give E_NOINTERFACE.
HRESULT UiaElement::GetPatternProvider(PATTERNID pattern, IUnknown** provider) noexcept
{
    if (!provider)
        return E_POINTER;
    *provider = nullptr;
    if (!m_access->alive())
        return uia::element_not_available;
    return guarded([&] {
        TAccessRole const node_role = role();
        // These conditions must match those in QueryInterface, so that a client that is given a
        // pattern can also query for its interface.
        bool const has = (pattern == uia::invoke_pattern && takes_invoke(node_role))
            || ((pattern == uia::grid_pattern || pattern == uia::table_pattern) && m_id == grid_element)
            || (pattern == uia::grid_item_pattern && node_role == TAccessRole::Cell);
        if (!has)
            return S_OK;
        IUnknown* found = nullptr;
        if (pattern == uia::invoke_pattern)
            found = static_cast<uia::IInvokeProvider*>(this);
        else if (pattern == uia::grid_pattern)
            found = static_cast<uia::IGridProvider*>(this);
        else if (pattern == uia::table_pattern)
            found = static_cast<uia::ITableProvider*>(this);
        else
            found = static_cast<uia::IGridItemProvider*>(this);
        // The pointer handed out is a new reference, which the caller releases.
        found->AddRef();
        *provider = found;
        return S_OK;
    });
}

// A property left at VT_EMPTY with S_OK means that this provider has no answer, and UI Automation
// falls back on the host provider or its own default. That is how the `default` cases below end.
HRESULT UiaElement::GetPropertyValue(PROPERTYID property, VARIANT* value) noexcept
{
    if (!value)
        return E_POINTER;
    value->vt = VT_EMPTY;
    // Asked before the lock is taken, so that the system is not called about the window's thread
    // while the snapshot is held.
    bool const focused_window = m_access->window_focused();
    return guarded([&] {
        return m_access->read(uia::element_not_available, [&](AccessSnapshot const& s) -> HRESULT {
            if (!s.present(m_id))
                return uia::element_not_available;
            // The language of every name, so that a reader picks its voice.
            if (property == uia::culture_property) {
                // Culture is a numeric locale id, not a tag: "en-US" gives 1033. It stands before
                // the test for the root, so that the root answers it too.
                set_int(value, static_cast<int>(LocaleNameToLCID(widen(words_language_tag()).c_str(), 0)));
                return S_OK;
            }
            // The root's words are the window's: its host provider gives them.
            if (m_id == root_element)
                return S_OK;
            if (m_id == grid_element) {
                switch (property) {
                case uia::control_type_property: set_int(value, uia::data_grid_control); break;
                // The name goes through tr_in and may change with the language; the automation id
                // below is a fixed string, so that a tool can find the grid in any language.
                case uia::name_property: return set_text(m_library, value, std::string(tr_in("grid", "Numbers")));
                case uia::automation_id_property: return set_text(m_library, value, "Numbers");
                case uia::is_enabled_property: set_bool(value, true); break;
                // The focus is on a tile, never on the grid itself.
                case uia::is_keyboard_focusable_property:
                case uia::has_keyboard_focus_property: set_bool(value, false); break;
                default: break;
                }
                return S_OK;
            }
            // In range: present accepted the id, and its two negative ones, the root and the grid,
            // have been answered above.
            auto const index = static_cast<std::size_t>(m_id);
            AccessNode const& node = s.nodes[index];
            switch (property) {
            case uia::control_type_property:
                set_int(value,
                    node.role == TAccessRole::Cell         ? uia::data_item_control
                        : node.role == TAccessRole::Button ? uia::button_control
                                                           : uia::text_control);
                break;
            case uia::name_property: return set_text(m_library, value, node.name);
            case uia::automation_id_property: return set_text(m_library, value, s.ids[index]);
            // A tile that the board would ignore now (busy, crossed) says so.
            case uia::is_enabled_property:
                // A status that got past present is shown, so it counts as enabled.
                set_bool(value, node.role == TAccessRole::Status ? node.shown : node.available);
                break;
            case uia::is_keyboard_focusable_property:
                // Goes by `enabled`, not by `available` as the property above does, so a tile can
                // take the focus while it reports itself as not enabled.
                set_bool(value, node.role != TAccessRole::Status && node.enabled);
                break;
            // The snapshot's focus is the form's own; it is the keyboard's only while the window
            // has the focus. With no focused node the optional is empty and equals no index.
            case uia::has_keyboard_focus_property: set_bool(value, focused_window && s.focused == index); break;
            // A hidden button or status never gets this far: present has turned it away.
            case uia::is_offscreen_property: set_bool(value, false); break;
            case uia::live_setting_property:
                // Polite lets a reader finish what it is saying before it speaks the new status.
                // Other roles leave the value empty, as they are no live regions.
                if (node.role == TAccessRole::Status)
                    set_int(value, uia::live_setting_polite);
                break;
            default: break;
            }
            return S_OK;
        });
    });
}

// Only the root stands for a window, so it alone has a host provider, which supplies the window's
// name, rectangle and runtime id. The other elements answer S_OK with null.
HRESULT UiaElement::get_HostRawElementProvider(IRawElementProviderSimple** host) noexcept
{
    if (!host)
        return E_POINTER;
    *host = nullptr;
    if (!m_access->alive())
        return uia::element_not_available;
    if (m_id != root_element)
        return S_OK;
    return m_library.host_provider_from_hwnd(m_access->window(), host);
}

HRESULT UiaElement::Navigate(NavigateDirection direction, IRawElementProviderFragment** found) noexcept
{
    if (!found)
        return E_POINTER;
    *found = nullptr;
    return guarded([&] {
        // Filled under the lock and used after it. It stays no_element at the edges of the tree,
        // so PreviousSibling from the first child ends as S_OK with null.
        ElementId next = no_element;
        HRESULT const read = m_access->read(uia::element_not_available, [&](AccessSnapshot const& s) -> HRESULT {
            if (!s.present(m_id))
                return uia::element_not_available;
            switch (direction) {
            case NavigateDirection_Parent: next = s.parent(m_id); break;
            case NavigateDirection_NextSibling: next = s.sibling(m_id, 1); break;
            case NavigateDirection_PreviousSibling: next = s.sibling(m_id, -1); break;
            case NavigateDirection_FirstChild: next = s.child(m_id, false); break;
            case NavigateDirection_LastChild: next = s.child(m_id, true); break;
            default: return E_INVALIDARG;
            }
            return S_OK;
        });
        return FAILED(read) ? read : hand_out(next, found);
    });
}

// The first number tells UI Automation to put the window's own id in front, so the second needs to
// be unique only within the window. It follows the node's index, and so names the same control
// only as long as the nodes keep their order between snapshots.
HRESULT UiaElement::GetRuntimeId(SAFEARRAY** id) noexcept
{
    if (!id)
        return E_POINTER;
    *id = nullptr;
    if (!m_access->alive())
        return uia::element_not_available;
    // The root's is its window's, from the host provider.
    if (m_id == root_element)
        return S_OK;
    SAFEARRAY* array = m_library.create_vector(VT_I4, 0, 2);
    if (!array)
        return E_OUTOFMEMORY;
    // Unique within the window: the grid 1, node n n + 2.
    LONG parts[2] = { uia::append_runtime_id, m_id == grid_element ? 1 : m_id + 2 };
    // The index is passed by address, and the values are LONGs to match the array's VT_I4. Until
    // it is stored in `id` the array is still owned here, so a failed put must destroy it.
    for (LONG i = 0; i < 2; ++i) {
        if (FAILED(m_library.put_element(array, &i, &parts[i]))) {
            m_library.destroy_array(array);
            return E_FAIL;
        }
    }
    *id = array;
    return S_OK;
}

HRESULT UiaElement::get_BoundingRectangle(UiaRect* rect) noexcept
{
    if (!rect)
        return E_POINTER;
    *rect = {};
    // Asked before the lock is taken, as it is a call to the system and needs nothing from the
    // snapshot.
    POINT const origin = m_access->client_origin();
    return guarded([&] {
        return m_access->read(uia::element_not_available, [&](AccessSnapshot const& s) -> HRESULT {
            if (!s.present(m_id))
                return uia::element_not_available;
            // The root's is its window's, from the host provider.
            if (m_id == root_element)
                return S_OK;
            // Counted from the client area's corner, so the corner's place on the screen is added.
            // With the corner at (100, 50), a tile at (30, 20) of 60 by 40 gives 130, 70, 60, 40:
            // the last two are a width and a height, not a far corner.
            Rect const device = s.device_bounds(m_id);
            *rect = { static_cast<double>(origin.x + device.left), static_cast<double>(origin.y + device.top),
                static_cast<double>(device.width), static_cast<double>(device.height) };
            return S_OK;
        });
    });
}

// Null with S_OK: no element here holds the root of another fragment.
HRESULT UiaElement::GetEmbeddedFragmentRoots(SAFEARRAY** roots) noexcept
{
    if (!roots)
        return E_POINTER;
    *roots = nullptr;
    return m_access->alive() ? S_OK : uia::element_not_available;
}

// Shared by SetFocus and Invoke, which differ in the request and in the test a node must pass.
// S_OK means that the request was posted, not that it was carried out: the snapshot may lag behind
// the form, and the loop acts later.
HRESULT UiaElement::request(AutomationRequest what, bool (*allowed)(AccessNode const&)) noexcept
{
    return guarded([&] {
        HRESULT const read = m_access->read(uia::element_not_available, [&](AccessSnapshot const& s) -> HRESULT {
            if (!s.present(m_id))
                return uia::element_not_available;
            // The root and the grid have no node to test, so they leave with success before
            // `allowed` could index the list.
            if (m_id < 0)
                return S_OK;
            return allowed(s.nodes[static_cast<std::size_t>(m_id)]) ? S_OK : uia::element_not_enabled;
        });
        if (FAILED(read) || m_id < 0)
            return read;
        // Posted after `read` has returned, because post takes the same lock through alive, and a
        // slim reader/writer lock must not be taken twice by one thread, even shared: a writer
        // waiting in between would block both.
        return m_access->post(automation_request_message, static_cast<WPARAM>(what), m_id) ? S_OK
                                                                                           : uia::element_not_available;
    });
}

// The test is the one that answers is_keyboard_focusable, so an element that says it takes the
// focus is not refused here.
HRESULT UiaElement::SetFocus() noexcept
{
    // The root and the grid take no focus of their own: nothing to do.
    return request(AutomationRequest::Focus,
        [](AccessNode const& node) { return node.role != TAccessRole::Status && node.enabled; });
}

HRESULT UiaElement::Invoke() noexcept
{
    // A tile that the board would ignore now is not enabled; the board's own
    // rules, met by the click the loop makes, still decide.
    return request(AutomationRequest::Invoke, [](AccessNode const& node) { return node.available; });
}

HRESULT UiaElement::get_FragmentRoot(IRawElementProviderFragmentRoot** root) noexcept
{
    if (!root)
        return E_POINTER;
    *root = nullptr;
    // hand_out doesn't look at the window, so this has to be asked first.
    if (!m_access->alive())
        return uia::element_not_available;
    return hand_out(root_element, root);
}

HRESULT UiaElement::ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** found) noexcept
{
    if (!found)
        return E_POINTER;
    *found = nullptr;
    // No element lies at a point beyond any screen (nor at NaN, which fails
    // both comparisons); this keeps the pixel arithmetic within int.
    constexpr double beyond = 1e9;
    // Written as a negation so that NaN enters the branch. Such a point is answered with null, not
    // with an error.
    if (!(x > -beyond && x < beyond && y > -beyond && y < beyond))
        return m_access->alive() ? S_OK : uia::element_not_available;
    POINT const origin = m_access->client_origin();
    return guarded([&] {
        ElementId hit = no_element;
        HRESULT const read = m_access->read(uia::element_not_available, [&](AccessSnapshot const& s) -> HRESULT {
            // The device pixel under the point, then the board pixel under
            // that pixel's centre, as the form maps a click.
            Point const device { floor_to_int(x - origin.x), floor_to_int(y - origin.y) };
            // At scale 1.5 device pixel 4 gives 4.5 / 1.5 = 3, where its left edge would give 2.67
            // and so board pixel 2. Rounding down, not towards zero, keeps a point just left of
            // the corner at -1 instead of moving it onto pixel 0.
            Point const board { floor_to_int((device.x + 0.5) / s.scale), floor_to_int((device.y + 0.5) / s.scale) };
            hit = s.at(board);
            return S_OK;
        });
        return FAILED(read) ? read : hand_out(hit, found);
    });
}

// Tells the focus within the form, whether or not the window holds the keyboard's;
// has_keyboard_focus is where the two are joined.
HRESULT UiaElement::GetFocus(IRawElementProviderFragment** focused) noexcept
{
    if (!focused)
        return E_POINTER;
    *focused = nullptr;
    return guarded([&] {
        ElementId holder = no_element;
        HRESULT const read = m_access->read(uia::element_not_available, [&](AccessSnapshot const& s) -> HRESULT {
            // The focused node may be hidden; then the answer is null, as it is when nothing has
            // the focus.
            if (s.focused && s.present(static_cast<ElementId>(*s.focused)))
                holder = static_cast<ElementId>(*s.focused);
            return S_OK;
        });
        return FAILED(read) ? read : hand_out(holder, focused);
    });
}

HRESULT UiaElement::GetItem(int row, int column, IRawElementProviderSimple** item) noexcept
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    return guarded([&] {
        ElementId cell = no_element;
        HRESULT const read = m_access->read(uia::element_not_available, [&](AccessSnapshot const& s) -> HRESULT {
            cell = s.cell_at(row, column);
            // A place without a cell is the caller's mistake, so it gets an error, not the null
            // with S_OK that Navigate gives at an edge.
            return cell == no_element ? E_INVALIDARG : S_OK;
        });
        return FAILED(read) ? read : hand_out(cell, item);
    });
}

// A count is never negative, so -1 can stand for a window that has gone; it is then also what
// `count` is left holding.
HRESULT UiaElement::get_RowCount(int* count) noexcept
{
    if (!count)
        return E_POINTER;
    *count = m_access->read(-1, [](AccessSnapshot const& s) { return s.rows(); });
    return *count < 0 ? uia::element_not_available : S_OK;
}

HRESULT UiaElement::get_ColumnCount(int* count) noexcept
{
    if (!count)
        return E_POINTER;
    *count = m_access->read(-1, [](AccessSnapshot const& s) { return s.columns(); });
    return *count < 0 ? uia::element_not_available : S_OK;
}

// Reads the row or the column through a pointer to member, so that both share the range check. A
// negative result, whether from a gone window, an id outside the list or the node's own field,
// becomes element_not_available.
HRESULT UiaElement::cell_place(CellPlace place, int* out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = m_access->read(-1, [&](AccessSnapshot const& s) {
        return m_id >= 0 && static_cast<std::size_t>(m_id) < s.nodes.size()
            ? s.nodes[static_cast<std::size_t>(m_id)].*place
            : -1;
    });
    return *out < 0 ? uia::element_not_available : S_OK;
}

HRESULT UiaElement::get_Row(int* row) noexcept { return cell_place(&AccessNode::row, row); }

HRESULT UiaElement::get_Column(int* column) noexcept { return cell_place(&AccessNode::column, column); }

// Each cell fills one row and one column, so get_ColumnSpan gives this same answer.
HRESULT UiaElement::get_RowSpan(int* span) noexcept
{
    if (!span)
        return E_POINTER;
    *span = 1;
    return m_access->alive() ? S_OK : uia::element_not_available;
}

HRESULT UiaElement::get_ColumnSpan(int* span) noexcept { return get_RowSpan(span); }

HRESULT UiaElement::get_ContainingGrid(IRawElementProviderSimple** grid) noexcept
{
    if (!grid)
        return E_POINTER;
    *grid = nullptr;
    // Checked here because hand_out would make a grid element even after the window has gone.
    if (!m_access->alive())
        return uia::element_not_available;
    return hand_out(grid_element, grid);
}

HRESULT UiaElement::GetRowHeaders(SAFEARRAY** headers) noexcept
{
    if (!headers)
        return E_POINTER;
    *headers = nullptr; // the board's grid has no headers
    return m_access->alive() ? S_OK : uia::element_not_available;
}

HRESULT UiaElement::GetColumnHeaders(SAFEARRAY** headers) noexcept { return GetRowHeaders(headers); }

// Tells a client to read the table along its rows.
HRESULT UiaElement::get_RowOrColumnMajor(int* major) noexcept
{
    if (!major)
        return E_POINTER;
    *major = uia::row_major;
    return m_access->alive() ? S_OK : uia::element_not_available;
}

}
