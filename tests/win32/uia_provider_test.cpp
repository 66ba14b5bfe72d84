// The board's window to UI Automation, through the provider's own COM
// interfaces as UI Automation's core calls them: the tree navigated whole,
// the words, control types and places at 96 and 144 dpi, the element under
// every tile's middle, the grid, Invoke and SetFocus as the loop's input,
// the events after a spin, and the elements after the window has gone.
// Runs on a desktop (under wine on the build machine).
#include "advisor/access_names.h"
#include "board/unit1.h"
#include "framework/application.h"
#include "framework/rounding.h"
#include "framework/win32/win32_backend.h"
#include "framework/words.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <oleauto.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace uia = fw::win32::uia;
using Kind = fw::InputEvent::Kind;

// The deleter behind Com: it gives back the one COM reference that a Com owns. A Com can be moved
// but not copied, so no copy ever needs an AddRef, and moving one into a vector leaves the source
// null.
struct Released {
    void operator()(IUnknown* unknown) const
    {
        if (unknown)
            unknown->Release();
    }
};
template<typename T>
using Com = std::unique_ptr<T, Released>;

// QueryInterface adds a reference to the pointer it hands out, and the Com returned takes that one
// over. T has to be the interface that iid names, since the cast from void* checks nothing. A null
// `from` gives null, so a lookup that found nothing can be passed straight in; and as the result
// holds its own reference, `from` may be a temporary that is released at the end of the statement.
template<typename T>
Com<T> query(IUnknown* from, IID const& iid)
{
    void* found = nullptr;
    if (!from || FAILED(from->QueryInterface(iid, &found)))
        return nullptr;
    return Com<T>(static_cast<T*>(found));
}

Com<IRawElementProviderSimple> simple(IUnknown* from)
{
    return query<IRawElementProviderSimple>(from, IID_IRawElementProviderSimple);
}
Com<IRawElementProviderFragment> fragment(IUnknown* from)
{
    return query<IRawElementProviderFragment>(from, IID_IRawElementProviderFragment);
}

// A property as the core reads it: VT_EMPTY where the element has none.
struct Property {
    // Stays E_FAIL, with the value VT_EMPTY, when the element is null or has no
    // IRawElementProviderSimple to ask.
    HRESULT result = E_FAIL;
    VARIANT value {};
    Property(IUnknown* element, PROPERTYID id)
    {
        VariantInit(&value);
        if (auto s = simple(element))
            result = s->GetPropertyValue(id, &value);
    }
    // Frees what the provider put in the VARIANT, such as the BSTR of a name; clearing one still
    // VT_EMPTY does nothing.
    ~Property() { VariantClear(&value); }
    // A copy would hold the same BSTR, and the two destructors would free it twice.
    Property(Property const&) = delete;
    Property& operator=(Property const&) = delete;
};

// Gives "" both for an element without a name and for a null element, so a test that must tell the
// two apart asserts the pointer first. The length is taken from the BSTR itself, not from a
// terminating zero.
std::string name_of(IUnknown* element)
{
    Property p(element, uia::name_property);
    if (p.value.vt != VT_BSTR)
        return "";
    std::wstring wide(p.value.bstrVal, SysStringLen(p.value.bstrVal));
    return std::string(wide.begin(), wide.end()); // the board's words are ASCII
}

// Gives -1 where the property is missing or is no VT_I4. The cases below use that: a live_setting
// of -1 stands for an element that has none.
int int_property(IUnknown* element, PROPERTYID id)
{
    Property p(element, id);
    return p.value.vt == VT_I4 ? p.value.lVal : -1;
}

// An absent property is nullopt, which is equal to neither true nor false. A test that compares
// the result with false therefore also checks that the element answered at all.
std::optional<bool> bool_property(IUnknown* element, PROPERTYID id)
{
    Property p(element, id);
    if (p.value.vt != VT_BOOL)
        return std::nullopt;
    return p.value.boolVal == VARIANT_TRUE;
}

// The root answers none: its own is its window's, from the host provider.
std::vector<int> runtime_id(IRawElementProviderFragment* element)
{
    SAFEARRAY* array = nullptr;
    std::vector<int> id;
    if (FAILED(element->GetRuntimeId(&array)) || !array)
        return id;
    // With these bounds the loop below runs no times if the array's own cannot be read.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    for (LONG i = low; i <= high; ++i) {
        int part = 0;
        SafeArrayGetElement(array, &i, &part);
        id.push_back(part);
    }
    // The array belongs to the caller once GetRuntimeId has handed it over.
    SafeArrayDestroy(array);
    return id;
}

// Null means either that there is no element in that direction or that the call failed; the
// callers take both as the end of the walk. The reference that Navigate hands out passes to the
// Com.
Com<IRawElementProviderFragment> go(IRawElementProviderFragment* from, NavigateDirection direction)
{
    IRawElementProviderFragment* to = nullptr;
    if (FAILED(from->Navigate(direction, &to)))
        return nullptr;
    return Com<IRawElementProviderFragment>(to);
}

// The children of `parent`, in the order navigation gives them.
std::vector<Com<IRawElementProviderFragment>> children_of(IRawElementProviderFragment* parent)
{
    std::vector<Com<IRawElementProviderFragment>> found;
    // The next sibling is asked for before the child is moved into the vector, since the move
    // leaves `child` null and there would be nothing left to navigate from. The loop ends at the
    // sibling that has no next.
    for (auto child = go(parent, NavigateDirection_FirstChild); child;) {
        auto next = go(child.get(), NavigateDirection_NextSibling);
        found.push_back(std::move(child));
        child = std::move(next);
    }
    return found;
}

// The tiles as the board lays them out: three rows, from the top 3, 6 ... 36,
// then 2, 5 ... 35, then 1, 4 ... 34, in columns 1 to 12; 0 in column 0 of
// the middle row.
struct Tile {
    std::string name;
    // The place in the grid, both counted from 0, as IGridProvider::GetItem takes them.
    int row, column;
    // In the form's own units at scale 1, from the client area's corner; the tests multiply by the
    // scale and add the corner's place on the screen.
    fw::Rect board;
};

// Gives 37 tiles: twelve of the top row, then 0 ahead of the twelve of the middle row, then twelve
// of the bottom row. The tests compare by position, so 0 has to come at index 12, just before 2.
std::vector<Tile> tiles_in_reading_order()
{
    std::vector<Tile> tiles;
    for (int row = 0; row < 3; ++row) {
        if (row == 1)
            tiles.push_back({ "0, green", 1, 0, { 7, 120, 33, 25 } });
        for (int column = 1; column <= 12; ++column) {
            // Row 0, column 1 gives 3; row 1, column 6 gives 18 - 1 = 17; row 2, column 12 gives
            // 36 - 2 = 34.
            int const number = 3 * column - row;
            bool const red = number == 1 || number == 3 || number == 5 || number == 7 || number == 9 || number == 12
                || number == 14 || number == 16 || number == 18 || number == 19 || number == 21 || number == 23
                || number == 25 || number == 27 || number == 30 || number == 32 || number == 34 || number == 36;
            // Columns step by 32 while a tile is 33 wide, so neighbours share one unit at the
            // edge; rows step by 32 with a height of 25, which leaves 7 between them. For 17, in
            // column 6 of row 1, this gives left 40 + 160 = 200 and top 88 + 32 = 120.
            tiles.push_back({ std::to_string(number) + (red ? ", red" : ", black"), row, column,
                { 40 + 32 * (column - 1), 88 + 32 * row, 33, 25 } });
        }
    }
    return tiles;
}

// What the provider told UI Automation's core.
class Recorder final : public fw::win32::AutomationEvents {
public:
    // One call from the provider. The three kinds of id share the `event` field, so a reader of
    // the list picks out its kind by that field and then looks at `element` or `text`, whichever
    // that kind fills.
    struct Told {
        EVENTID event; // 0 for a notification, the IsEnabled property id for its change
        std::string element;
        std::wstring text;
    };
    // In the order the calls came. Nothing clears it, so a count taken at a test's end covers all
    // that was told since send_events_to.
    std::vector<Told> told;

    void raise(IRawElementProviderSimple* element, EVENTID event) noexcept override
    {
        // The name is read now, not when the test looks: an element whose words change later, like
        // the number circle, is recorded with the words it had at the event. No reference to the
        // element is kept.
        told.push_back({ event, name_of(element), {} });
    }
    void enabled_changed(IRawElementProviderSimple* element, bool enabled) noexcept override
    {
        told.push_back({ uia::is_enabled_property, name_of(element), enabled ? L"enabled" : L"not enabled" });
    }
    void children_changed(IRawElementProviderSimple*) noexcept override
    {
        told.push_back({ uia::structure_changed_event, "", {} });
    }
    void notify(IRawElementProviderSimple*, std::wstring const& text) noexcept override
    {
        told.push_back({ 0, "", text });
    }
};

// Goes by the title, as a thread can own other top-level windows too. The lambda captures nothing,
// which lets it serve as a plain callback, so the result travels through the LPARAM as a pointer
// to `found`. Null if no title matches.
HWND window_of_this_thread()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t title[64] {};
            GetWindowTextW(window, title, 64);
            if (std::wstring(title) != L"Morvane 3.0")
                return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            // Ends the enumeration at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class UiaBoard : public ::testing::Test {
protected:
    // The order matters: CreateForm sets the global Morvane_3, which the naming and all the tests
    // then use; ShowMainForm makes the window, which can be looked up only after that; and the
    // recorder is attached last, so that what was told while the window opened is not in its list.
    void SetUp() override
    {
        m_application = std::make_unique<fw::TApplication>(m_backend);
        m_application->Initialize();
        m_application->CreateForm(Morvane_3);
        advisor::name_for_listeners(*Morvane_3);
        m_application->ShowMainForm();
        m_window = window_of_this_thread();
        ASSERT_NE(m_window, nullptr);
        // The real pointer away from the window, so that it sends no moves of its own.
        SetCursorPos(0, 0);
        // Throws away the input that opening the window left behind, so that a test's first
        // next_input is of its own making.
        drain();
        m_backend.automation().send_events_to(&m_recorder);
    }

    // The application goes while the backend it was built on still stands. The global is cleared
    // so that the next test does not start with a pointer to this one's form. A test that has
    // already reset the application passes through here unharmed, since resetting an empty
    // unique_ptr does nothing.
    void TearDown() override
    {
        m_application.reset();
        Morvane_3 = nullptr;
    }

    // As UI Automation's core asks for the window's provider.
    Com<IRawElementProviderFragment> ask_for_root()
    {
        // SendMessageW to a window of the same thread calls its window procedure directly, so the
        // provider has been made by the time this returns and root() below can hand it out.
        LRESULT answer = SendMessageW(m_window, WM_GETOBJECT, 0, static_cast<LPARAM>(uia::root_object_id));
        EXPECT_NE(answer, 0) << "WM_GETOBJECT for UiaRootObjectId unanswered";
        Com<IRawElementProviderSimple> root(m_backend.automation().root());
        return fragment(root.get());
    }

    std::optional<fw::InputEvent> next_input()
    {
        fw::InputEvent event;
        // The first argument is a point in time, not a span. With the present moment as the
        // deadline this takes what is already waiting and does not wait for more.
        if (m_backend.wait_input(m_backend.monotonic_ms(), event))
            return event;
        return std::nullopt;
    }

    void drain()
    {
        while (next_input()) {}
    }

    // Runs the application's loop a turn at a time until `done` holds, and says whether it did
    // within the limit. `done` is looked at before the first turn, so a condition that already
    // holds runs none. Given a condition that is never true, it simply runs the loop for limit_ms,
    // and the callers that do so ignore the result.
    bool run_turns_until(std::function<bool()> const& done, std::uint64_t limit_ms)
    {
        if (!m_heartbeat) {
            // Made at the first call and only switched on and off after that. Its handler does
            // nothing: falling due every 10 ms is enough to bring a turn to its end, so that
            // `done` and the limit are looked at again even when the board has nothing to do.
            m_heartbeat = Morvane_3->CreateTimer("heartbeat");
            m_heartbeat->SetInterval(10);
            m_heartbeat->OnTimer = [](fw::TObject*) {};
        }
        m_heartbeat->SetEnabled(true);
        std::uint64_t end = m_backend.monotonic_ms() + limit_ms;
        bool came_true = true;
        while (!done()) {
            if (m_backend.monotonic_ms() >= end) {
                came_true = false;
                break;
            }
            m_application->RunTurn();
        }
        // Off again, so that no tick of it turns up between calls, where a test reads the input
        // itself.
        m_heartbeat->SetEnabled(false);
        return came_true;
    }

    // The grid's cells, in the order the grid gives them.
    std::vector<Com<IRawElementProviderFragment>> cells(IRawElementProviderFragment* root)
    {
        // Takes the children of whichever of the root's children is a data grid. It uses no member
        // of the fixture, which is what lets the reader thread of a later test call it while the
        // loop runs.
        std::vector<Com<IRawElementProviderFragment>> found;
        for (auto& child : children_of(root)) {
            if (int_property(child.get(), uia::control_type_property) != uia::data_grid_control)
                continue;
            for (auto& cell : children_of(child.get()))
                found.push_back(std::move(cell));
        }
        return found;
    }

    // The root's first child of a control type.
    Com<IRawElementProviderFragment> child_of_type(IRawElementProviderFragment* root, int control_type)
    {
        // The vector lives until the loop is left. Moving the match out keeps its reference; the
        // other children are released with the vector.
        for (auto& child : children_of(root))
            if (int_property(child.get(), uia::control_type_property) == control_type)
                return std::move(child);
        return nullptr;
    }

    // Null if no cell has that name. The comparison is with the whole name, colour included, as in
    // "17, black".
    Com<IRawElementProviderFragment> cell_named(IRawElementProviderFragment* root, std::string const& name)
    {
        for (auto& cell : cells(root))
            if (name_of(cell.get()) == name)
                return std::move(cell);
        return nullptr;
    }

    // The window at 144 dpi, as Windows tells it of a move to such a monitor.
    void move_to_144_dpi()
    {
        // A client rectangle starts at 0, 0, so its right and bottom are its width and height, and
        // the differences below are what the frame adds. An ASSERT that fails in here ends this
        // helper and not the test that called it.
        RECT outer {}, client {};
        ASSERT_TRUE(GetWindowRect(m_window, &outer) && GetClientRect(m_window, &client));
        int const frame_width = (outer.right - outer.left) - client.right;
        int const frame_height = (outer.bottom - outer.top) - client.bottom;
        // A client area of 662 by 339 with the frame around it, put at 20, 20. With a frame that
        // adds 16 and 39, for example, the rectangle would be 20, 20, 698, 398.
        RECT suggested { 20, 20, 20 + 662 + frame_width, 20 + 339 + frame_height };
        // The message carries the address of a local, which is sound because SendMessageW does not
        // return until the window has dealt with it.
        SendMessageW(m_window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        // 144 / 96 is 1.5. The form's scale is waited for through turns of the loop, so a caller
        // may work out places on the screen as soon as this returns.
        ASSERT_TRUE(run_turns_until([] { return Morvane_3->Scale() == 1.5; }, 3000));
    }

    // Declared before the application, which is built on it, and so destroyed after it.
    fw::win32::Win32Backend m_backend;
    std::unique_ptr<fw::TApplication> m_application;
    HWND m_window = nullptr;
    fw::TTimer* m_heartbeat = nullptr;
    Recorder m_recorder;
};

TEST_F(UiaBoard, TheTreeNavigatedWholeIsTheGridOfTilesTheButtonAndTheShownStatus)
{
    auto root = ask_for_root();
    ASSERT_TRUE(root);
    EXPECT_TRUE(query<IRawElementProviderFragmentRoot>(root.get(), IID_IRawElementProviderFragmentRoot));
    IRawElementProviderSimple* host = nullptr;
    ASSERT_EQ(simple(root.get())->get_HostRawElementProvider(&host), S_OK);
    EXPECT_NE(host, nullptr) << "the window's own provider gives the root its title and place";
    // This one is a bare pointer and its reference has to be given back by hand.
    if (host)
        host->Release();

    // Every child's parent is where it was found, and the siblings link both
    // ways, to the first and last child the parent names.
    struct Seen {
        std::string name;
        int control_type;
        int depth;
    };
    std::vector<Seen> seen;
    // Goes depth first and writes each child down before its own children, which gives the order
    // in which the expected list is built. It is a std::function because it calls itself. An
    // ASSERT that fails inside leaves that level of the walk only.
    std::function<void(IRawElementProviderFragment*, int)> walk = [&](IRawElementProviderFragment* parent, int depth) {
        std::vector<int> const parent_id = runtime_id(parent);
        std::vector<int> previous_id;
        auto first = go(parent, NavigateDirection_FirstChild);
        auto last = go(parent, NavigateDirection_LastChild);
        EXPECT_EQ(first == nullptr, last == nullptr);
        // Kept outside the loop, so that after it the id of the last sibling reached can be held
        // against what LastChild gave.
        std::vector<int> last_seen;
        for (auto child = std::move(first); child; child = go(child.get(), NavigateDirection_NextSibling)) {
            SCOPED_TRACE(name_of(child.get()));
            auto up = go(child.get(), NavigateDirection_Parent);
            ASSERT_TRUE(up);
            EXPECT_EQ(runtime_id(up.get()), parent_id);
            auto before = go(child.get(), NavigateDirection_PreviousSibling);
            // The first child must have nothing before it: `before` is then null, and the empty
            // vector equals a previous_id not yet filled.
            EXPECT_EQ(before ? runtime_id(before.get()) : std::vector<int> {}, previous_id);
            auto root_of = [&] {
                IRawElementProviderFragmentRoot* r = nullptr;
                child->get_FragmentRoot(&r);
                return Com<IRawElementProviderFragmentRoot>(r);
            }();
            EXPECT_TRUE(root_of);
            previous_id = last_seen = runtime_id(child.get());
            EXPECT_EQ(last_seen.size(), 2u) << "a runtime id appended to the window's";
            seen.push_back({ name_of(child.get()), int_property(child.get(), uia::control_type_property), depth });
            walk(child.get(), depth + 1);
        }
        if (last) {
            EXPECT_EQ(runtime_id(last.get()), last_seen);
        }
    };
    walk(root.get(), 0);

    // Forty entries: the grid, its 37 tiles, the number circle and the button. Depth 0 is a child
    // of the root, which is itself not listed.
    std::vector<Seen> expected;
    expected.push_back({ "Numbers", uia::data_grid_control, 0 });
    for (Tile const& tile : tiles_in_reading_order())
        expected.push_back({ tile.name, uia::data_item_control, 1 });
    // The number circle, with its design text until the first tick of the
    // status timer blanks it; the badges are hidden.
    expected.push_back({ "2", uia::text_control, 0 });
    expected.push_back({ "Re-Calculate", uia::button_control, 0 });
    // An ASSERT, because the loop below indexes both lists by the same i.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].name, expected[i].name) << i;
        EXPECT_EQ(seen[i].control_type, expected[i].control_type) << expected[i].name;
        EXPECT_EQ(seen[i].depth, expected[i].depth) << expected[i].name;
    }
}

TEST_F(UiaBoard, EachElementSaysWhatItIsWhetherItTakesInputAndWhereItIsAt96And144Dpi)
{
    auto root = ask_for_root();
    ASSERT_TRUE(root);
    struct Case {
        std::string name;
        int control_type;
        // The grid's is the box around its tiles: from 0's left edge at 7 to the last column's
        // right edge at 40 + 352 + 33 = 425, so 418 wide; from 88 to the bottom row's lower edge
        // at 88 + 64 + 25 = 177, so 89 high.
        fw::Rect board;
        bool enabled;
        bool focusable;
        int live_setting; // -1: none
    } const cases[] = {
        { "17, black", uia::data_item_control, { 200, 120, 33, 25 }, true, true, -1 },
        { "0, green", uia::data_item_control, { 7, 120, 33, 25 }, true, true, -1 },
        { "36, red", uia::data_item_control, { 392, 88, 33, 25 }, true, true, -1 },
        { "Numbers", uia::data_grid_control, { 7, 88, 418, 89 }, true, false, -1 },
        { "Re-Calculate", uia::button_control, { 336, 56, 92, 15 }, false, false, -1 }, // created disabled
    };
    // Looks among the tiles first and then among the root's own children, so that one list of
    // cases can hold tiles, the grid and the button.
    auto find = [&](std::string const& name) -> Com<IRawElementProviderFragment> {
        if (auto cell = cell_named(root.get(), name))
            return cell;
        for (auto& child : children_of(root.get()))
            if (name_of(child.get()) == name)
                return std::move(child);
        return nullptr;
    };
    for (double scale : { 1.0, 1.5 }) {
        SCOPED_TRACE(scale);
        if (scale == 1.5)
            move_to_144_dpi();
        // Taken afresh at each scale, since the change of dpi also moves the window.
        POINT origin { 0, 0 };
        ClientToScreen(m_window, &origin);
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            auto element = find(c.name);
            ASSERT_TRUE(element);
            EXPECT_EQ(int_property(element.get(), uia::control_type_property), c.control_type);
            EXPECT_EQ(bool_property(element.get(), uia::is_enabled_property), c.enabled);
            // A missing property passes as false here, while the line above demands an answer for
            // IsEnabled.
            EXPECT_EQ(bool_property(element.get(), uia::is_keyboard_focusable_property).value_or(false), c.focusable);
            EXPECT_EQ(int_property(element.get(), uia::live_setting_property), c.live_setting);
            UiaRect rect {};
            ASSERT_EQ(element->get_BoundingRectangle(&rect), S_OK);
            // Screen pixels: the form's edges at its scale, from the client area's corner.
            EXPECT_EQ(rect.left, origin.x + fw::round_to_int(c.board.left * scale));
            EXPECT_EQ(rect.top, origin.y + fw::round_to_int(c.board.top * scale));
            // The width is the distance between two rounded edges, not a rounded width. Tile 17
            // runs from 200 to 233, at 1.5 from 300 to 349.5, so it is the rounding of 349.5 that
            // decides.
            EXPECT_EQ(rect.width,
                fw::round_to_int((c.board.left + c.board.width) * scale) - fw::round_to_int(c.board.left * scale));
            EXPECT_EQ(rect.height,
                fw::round_to_int((c.board.top + c.board.height) * scale) - fw::round_to_int(c.board.top * scale));
        }
    }
    // The number circle: a status read out when it changes.
    auto status = child_of_type(root.get(), uia::text_control);
    ASSERT_TRUE(status);
    EXPECT_EQ(int_property(status.get(), uia::control_type_property), uia::text_control);
    EXPECT_EQ(int_property(status.get(), uia::live_setting_property), uia::live_setting_polite);
}

TEST_F(UiaBoard, TheElementUnderEveryTilesMiddleIsThatTileAt96And144Dpi)
{
    auto root = ask_for_root();
    ASSERT_TRUE(root);
    auto root_of_window = query<IRawElementProviderFragmentRoot>(root.get(), IID_IRawElementProviderFragmentRoot);
    ASSERT_TRUE(root_of_window);
    auto at = [&](double x, double y) {
        IRawElementProviderFragment* found = nullptr;
        // S_OK is expected of points outside the window too: that nothing is there is told by the
        // null pointer, not by a failure.
        EXPECT_EQ(root_of_window->ElementProviderFromPoint(x, y, &found), S_OK);
        return Com<IRawElementProviderFragment>(found);
    };
    for (double scale : { 1.0, 1.5 }) {
        SCOPED_TRACE(scale);
        if (scale == 1.5)
            move_to_144_dpi();
        POINT origin { 0, 0 };
        ClientToScreen(m_window, &origin);
        for (Tile const& tile : tiles_in_reading_order()) {
            // The half is taken in whole numbers and then moved to the middle of that unit. For 17
            // this is 200 + 16 + 0.5 = 216.5, at 1.5 scale 324.75 from the client area's left
            // edge.
            double const x = origin.x + (tile.board.left + tile.board.width / 2 + 0.5) * scale;
            double const y = origin.y + (tile.board.top + tile.board.height / 2 + 0.5) * scale;
            auto found = at(x, y);
            ASSERT_TRUE(found) << tile.name;
            EXPECT_EQ(name_of(found.get()), tile.name);
        }
        // Between the tiles, the window itself; outside it, nothing.
        auto between = at(origin.x + 4 * scale, origin.y + 200 * scale);
        // The point 4, 200 is left of 0, which starts at 7, and below the bottom row, which ends
        // at 177.
        ASSERT_TRUE(between);
        EXPECT_TRUE(query<IRawElementProviderFragmentRoot>(between.get(), IID_IRawElementProviderFragmentRoot));
        EXPECT_FALSE(at(origin.x - 5, origin.y - 5));
        // None of these fits in an int, and converting such a double to one is undefined in C++,
        // so the provider has to turn them down before it converts. Each is tried as x and,
        // negated, as y, with the other coordinate kept on the board.
        for (double odd :
            { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300 }) {
            EXPECT_FALSE(at(odd, origin.y + 130 * scale)) << odd;
            EXPECT_FALSE(at(origin.x + 200 * scale, -odd)) << odd;
        }
    }
}

TEST_F(UiaBoard, TheGridGivesEveryTileByRowAndColumnAndEachTileItsPlace)
{
    auto root = ask_for_root();
    ASSERT_TRUE(root);
    auto grid = go(root.get(), NavigateDirection_FirstChild);
    ASSERT_TRUE(grid);
    // The grid is reached through QueryInterface and the table through GetPatternProvider, so both
    // ways to a pattern are tried.
    auto as_grid = query<uia::IGridProvider>(grid.get(), uia::grid_provider_iid);
    ASSERT_TRUE(as_grid);
    IUnknown* pattern = nullptr;
    ASSERT_EQ(simple(grid.get())->GetPatternProvider(uia::table_pattern, &pattern), S_OK);
    // GetPatternProvider hands out an IUnknown pointer. The cast holds because that pointer is the
    // pattern interface's own, and the Com takes over its reference.
    Com<uia::ITableProvider> table(static_cast<uia::ITableProvider*>(pattern));
    ASSERT_TRUE(table);
    int major = -1;
    EXPECT_EQ(table->get_RowOrColumnMajor(&major), S_OK);
    EXPECT_EQ(major, uia::row_major);

    int rows = 0, columns = 0;
    EXPECT_EQ(as_grid->get_RowCount(&rows), S_OK);
    EXPECT_EQ(as_grid->get_ColumnCount(&columns), S_OK);
    EXPECT_EQ(rows, 3);
    // Twelve columns of numbers, and column 0 for the tile 0.
    EXPECT_EQ(columns, 13);
    std::vector<int> const grid_id = runtime_id(grid.get());
    for (Tile const& tile : tiles_in_reading_order()) {
        SCOPED_TRACE(tile.name);
        IRawElementProviderSimple* item = nullptr;
        ASSERT_EQ(as_grid->GetItem(tile.row, tile.column, &item), S_OK);
        Com<IRawElementProviderSimple> cell(item);
        EXPECT_EQ(name_of(cell.get()), tile.name);
        IUnknown* item_pattern = nullptr;
        ASSERT_EQ(cell->GetPatternProvider(uia::grid_item_pattern, &item_pattern), S_OK);
        Com<uia::IGridItemProvider> place(static_cast<uia::IGridItemProvider*>(item_pattern));
        ASSERT_TRUE(place);
        // Starting values that no tile has, so a call that writes nothing fails the comparisons
        // below. For the two spans, whose results are not looked at, that is the whole check.
        int row = -1, column = -1, row_span = 0, column_span = 0;
        EXPECT_EQ(place->get_Row(&row), S_OK);
        EXPECT_EQ(place->get_Column(&column), S_OK);
        place->get_RowSpan(&row_span);
        place->get_ColumnSpan(&column_span);
        EXPECT_EQ(row, tile.row);
        EXPECT_EQ(column, tile.column);
        EXPECT_EQ(row_span, 1);
        EXPECT_EQ(column_span, 1);
        IRawElementProviderSimple* containing = nullptr;
        ASSERT_EQ(place->get_ContainingGrid(&containing), S_OK);
        Com<IRawElementProviderSimple> container(containing);
        // Compared by runtime id, which is what identifies an element; the pointers may be to
        // different interfaces or objects.
        EXPECT_EQ(runtime_id(fragment(container.get()).get()), grid_id);
    }
    IRawElementProviderSimple* none = nullptr;
    // Column 0 has a tile in the middle row alone, so this place is within the counts of rows and
    // columns and still empty.
    EXPECT_EQ(as_grid->GetItem(0, 0, &none), E_INVALIDARG) << "no tile in the top row's first column";
    EXPECT_EQ(as_grid->GetItem(-1, 99, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
    // The button is no grid item, and the grid is invoked by nothing.
    auto button = child_of_type(root.get(), uia::button_control);
    ASSERT_TRUE(button);
    EXPECT_FALSE(query<uia::IGridItemProvider>(button.get(), uia::grid_item_provider_iid));
    EXPECT_FALSE(query<uia::IInvokeProvider>(grid.get(), uia::invoke_provider_iid));
}

TEST_F(UiaBoard, InvokeHasTheFormTakeTheTileAndDuringTheRunTheTilesTakeNone)
{
    for (double scale : { 1.0, 1.5 }) {
        SCOPED_TRACE(scale);
        if (scale == 1.5)
            move_to_144_dpi();
        auto root = ask_for_root();
        ASSERT_TRUE(root);
        // Leaves the queue empty, so that the input read after Invoke can have come from nowhere
        // else.
        drain();
        auto seventeen
            = query<uia::IInvokeProvider>(cell_named(root.get(), "17, black").get(), uia::invoke_provider_iid);
        ASSERT_TRUE(seventeen);
        // S_OK says that the request was taken, not that the form has acted: nothing has happened
        // on the board until the input is read and handed on.
        ASSERT_EQ(seventeen->Invoke(), S_OK);

        // One request for the loop: the form takes node 17 as it takes
        // Enter, and the run begins.
        auto taken = next_input();
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->kind, Kind::TakeNode);
        EXPECT_FALSE(next_input());
        // The test stands in for the loop here: next_input took the event off the queue, so the
        // form has to be given the node by hand.
        EXPECT_TRUE(Morvane_3->TakeNode(taken->node));
        EXPECT_TRUE(Morvane_3->IgnoresInput());
        EXPECT_EQ(Morvane_3->Current_Num->Tag, 17);
        run_turns_until([] { return false; }, 30); // the snapshot of the turns that follow

        // During the run no tile is enabled, an Invoke is refused, and one
        // that reaches the loop all the same is a click the board ignores.
        auto five = cell_named(root.get(), "5, red");
        EXPECT_EQ(bool_property(five.get(), uia::is_enabled_property), false);
        auto invoke_five = query<uia::IInvokeProvider>(five.get(), uia::invoke_provider_iid);
        ASSERT_TRUE(invoke_five);
        EXPECT_EQ(invoke_five->Invoke(), uia::element_not_enabled);
        EXPECT_EQ(seventeen->Invoke(), uia::element_not_enabled);
        // The middle of tile 5, which is in column 2 of the middle row: 40 + 32 is its left edge
        // and 88 + 32 its top, with 16 and 12 added. The calls go straight to the form, past the
        // provider's refusal.
        Morvane_3->MouseDown({ 40 + 32 + 16, 88 + 32 + 12 });
        Morvane_3->MouseUp({ 40 + 32 + 16, 88 + 32 + 12 });
        EXPECT_EQ(Morvane_3->Current_Num->Tag, 17);
        ASSERT_TRUE(run_turns_until([] { return !Morvane_3->IgnoresInput(); }, 10000));
        EXPECT_EQ(Morvane_3->Current_Num->Tag, 17);
        // Read through the element fetched during the run: it gives the present state, not the one
        // it was found in.
        EXPECT_EQ(bool_property(five.get(), uia::is_enabled_property), true);
        drain();
    }
}

TEST_F(UiaBoard, EveryElementTellsTheLanguageOfItsWordsAsItsCulture)
{
    auto root = ask_for_root();
    ASSERT_TRUE(root);
    auto seventeen = cell_named(root.get(), "17, black");
    auto grid = child_of_type(root.get(), uia::data_grid_control);
    ASSERT_TRUE(seventeen);
    ASSERT_TRUE(grid);
    // The culture's language, and for a catalogue of one region, its region
    // too (a neutral "fr" is 0x000C on Windows and 0x040C under wine).
    struct {
        char const* language;
        int primary;
        int sublanguage; // -1: any
    } const cases[] = { { "", LANG_ENGLISH, -1 }, { "fr", LANG_FRENCH, -1 },
        { "pt_BR", LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.language);
        auto const built_in = fw::built_in_catalogue(c.language);
        fw::use_words(c.language, built_in ? std::optional<std::string>(*built_in) : std::nullopt);
        for (IUnknown* element : { static_cast<IUnknown*>(seventeen.get()), static_cast<IUnknown*>(grid.get()) }) {
            // A LANGID keeps the language in its low 10 bits and the region above them: 0x0416 is
            // Portuguese, 0x16, with Brazil, 1. A missing property comes as -1, which becomes
            // 0xFFFF and matches none of the cases.
            auto const culture = static_cast<LANGID>(int_property(element, uia::culture_property));
            EXPECT_EQ(PRIMARYLANGID(culture), c.primary);
            if (c.sublanguage >= 0) {
                EXPECT_EQ(SUBLANGID(culture), c.sublanguage);
            }
        }
    }
    // The words in use are shared by the whole process, so the tests that follow would otherwise
    // look for English names in another language. The loop above has no ASSERT that could leave
    // before this line.
    fw::use_words("", std::nullopt);
}

TEST_F(UiaBoard, AfterTheRunTheNumberAndTheAdviceAreSaid)
{
    auto root = ask_for_root();
    ASSERT_TRUE(root);
    auto seventeen = query<uia::IInvokeProvider>(cell_named(root.get(), "17, black").get(), uia::invoke_provider_iid);
    ASSERT_TRUE(seventeen);
    ASSERT_EQ(seventeen->Invoke(), S_OK);
    // Invoke has only queued the request, so the run has not begun yet. Without this wait the next
    // one would find the board taking input, and be over before the spin had started.
    ASSERT_TRUE(run_turns_until([] { return Morvane_3->IgnoresInput(); }, 1000));
    ASSERT_TRUE(run_turns_until([] { return !Morvane_3->IgnoresInput(); }, 10000));
    // A little longer in the loop, for what is told once the run is over.
    run_turns_until([] { return false; }, 100);

    std::vector<std::wstring> said;
    std::vector<std::string> live;
    // Notifications and live region events are sorted into two lists, each in the order told, so
    // the checks below do not depend on how the two kinds interleave.
    for (auto const& told : m_recorder.told) {
        if (told.event == 0)
            said.push_back(told.text);
        if (told.event == uia::live_region_changed_event)
            live.push_back(told.element);
    }
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], L"17");
    // A search backwards that may start only at 0, which makes it a test for the prefix.
    EXPECT_EQ(said[1].rfind(L"Next: ", 0), 0u) << "the advice: Next: RED, Next: 1-18 ...";
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0], "17") << "the number circle";
    EXPECT_EQ(std::wstring(live[1].begin(), live[1].end()), said[1]) << "the badge lit";
    // The badge that lit is in the tree now, beside the number circle.
    std::vector<std::wstring> statuses;
    for (auto& child : children_of(root.get()))
        if (int_property(child.get(), uia::control_type_property) == uia::text_control) {
            std::string const name = name_of(child.get());
            statuses.emplace_back(name.begin(), name.end());
        }
    EXPECT_EQ(statuses, (std::vector<std::wstring> { L"17", said[1] }));
    // The tiles said that they took no input during the run, and then again that they did.
    std::vector<std::wstring> seventeen_enabled;
    for (auto const& told : m_recorder.told)
        if (told.event == uia::is_enabled_property && told.element == "17, black")
            seventeen_enabled.push_back(told.text);
    // Exactly one change each way: a repeated event, or one told while nothing changed, would make
    // the list longer.
    EXPECT_EQ(seventeen_enabled, (std::vector<std::wstring> { L"not enabled", L"enabled" }));
    bool structure_told = false;
    for (auto const& told : m_recorder.told)
        structure_told = structure_told || told.event == uia::structure_changed_event;
    EXPECT_TRUE(structure_told) << "the root's children changed";
}

TEST_F(UiaBoard, SetFocusMovesTheKeyboardsFocusAndTheMoveIsTold)
{
    auto root = ask_for_root();
    ASSERT_TRUE(root);
    // GetFocus answers only for windows of the calling thread, and the provider's focus is to be
    // seen with the window really holding the keyboard.
    SetForegroundWindow(m_window);
    SetFocus(m_window);
    ASSERT_EQ(GetFocus(), m_window);
    auto seventeen = cell_named(root.get(), "17, black");
    ASSERT_TRUE(seventeen);
    EXPECT_EQ(bool_property(seventeen.get(), uia::has_keyboard_focus_property), false);
    // Like Invoke this only asks; the focus moves in a later turn, which is why the property is
    // waited for and not read at once.
    ASSERT_EQ(seventeen->SetFocus(), S_OK);
    ASSERT_TRUE(run_turns_until(
        [&] { return bool_property(seventeen.get(), uia::has_keyboard_focus_property) == true; }, 1000));

    auto root_of_window = query<IRawElementProviderFragmentRoot>(root.get(), IID_IRawElementProviderFragmentRoot);
    IRawElementProviderFragment* focused = nullptr;
    ASSERT_EQ(root_of_window->GetFocus(&focused), S_OK);
    Com<IRawElementProviderFragment> holder(focused);
    EXPECT_EQ(name_of(holder.get()), "17, black");
    bool told = false;
    for (auto const& t : m_recorder.told)
        told = told || (t.event == uia::focus_changed_event && t.element == "17, black");
    EXPECT_TRUE(told);

    // The disabled button and a status take no focus.
    auto button = child_of_type(root.get(), uia::button_control);
    ASSERT_TRUE(button);
    // Refused at the call itself, so no turn has to be run to see it.
    EXPECT_EQ(button->SetFocus(), uia::element_not_enabled);
    auto status = child_of_type(root.get(), uia::text_control);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->SetFocus(), uia::element_not_enabled);
}

// UI Automation calls on threads of its own while the loop goes on: each
// answer is whole, from one snapshot or the next, however the two interleave.
TEST_F(UiaBoard, AnotherThreadReadsTheTreeWholeWhileTheLoopRunsASpin)
{
    auto root = ask_for_root();
    ASSERT_TRUE(root);
    // Made before the thread starts and const, so both threads may read it without a lock.
    std::vector<std::string> const tiles = [] {
        std::vector<std::string> names;
        for (Tile const& tile : tiles_in_reading_order())
            names.push_back(tile.name);
        return names;
    }();
    // What the two threads share beside the provider: `done` stops the reader, and the two counts
    // are read for the verdict after it has been joined.
    std::atomic<bool> done { false };
    std::atomic<int> walks { 0 };
    std::atomic<int> torn { 0 };
    std::thread reader([&] {
        // Bounded: the loop's spin ends within seconds, and so does this.
        for (int i = 0; i < 100000 && !done; ++i) {
            std::vector<std::string> seen;
            for (auto& cell : cells(root.get()))
                seen.push_back(name_of(cell.get()));
            // Names that are missing, doubled, blank or out of order all count as one torn walk.
            if (seen != tiles)
                ++torn;
            ++walks;
        }
    });
    auto seventeen = query<uia::IInvokeProvider>(cell_named(root.get(), "17, black").get(), uia::invoke_provider_iid);
    ASSERT_TRUE(seventeen);
    EXPECT_EQ(seventeen->Invoke(), S_OK);
    // First the beginning of the run, then its end. If it does not begin, the second wait is
    // skipped.
    bool const ran = run_turns_until([] { return Morvane_3->IgnoresInput(); }, 1000)
        && run_turns_until([] { return !Morvane_3->IgnoresInput(); }, 10000);
    // Set before the join, or the test would wait for the reader to finish all its rounds.
    done = true;
    reader.join();
    EXPECT_TRUE(ran);
    // Without a single walk the check for torn ones would pass and show nothing.
    EXPECT_GT(walks, 0);
    EXPECT_EQ(torn, 0) << "of " << walks << " walks";
}

TEST_F(UiaBoard, AnElementAskedAfterTheWindowHasGoneIsNotAvailable)
{
    auto root = ask_for_root();
    ASSERT_TRUE(root);
    auto seventeen = cell_named(root.get(), "17, black");
    ASSERT_TRUE(seventeen);
    auto grid = go(root.get(), NavigateDirection_FirstChild);
    // The window and the form go while the test still holds references to three elements. The
    // objects outlive the window through those references, and what is checked from here on is how
    // they answer.
    m_application.reset();
    Morvane_3 = nullptr;

    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(simple(seventeen.get())->GetPropertyValue(uia::name_property, &value), uia::element_not_available);
    // A failed call must leave the caller's VARIANT empty, so that there is nothing in it to read
    // or to free.
    EXPECT_EQ(value.vt, VT_EMPTY);
    IRawElementProviderFragment* next = nullptr;
    EXPECT_EQ(seventeen->Navigate(NavigateDirection_NextSibling, &next), uia::element_not_available);
    EXPECT_EQ(next, nullptr);
    UiaRect rect {};
    EXPECT_EQ(seventeen->get_BoundingRectangle(&rect), uia::element_not_available);
    // The tile no longer offers Invoke, whereas the grid below still hands out its interface and
    // refuses at the call.
    EXPECT_EQ(query<uia::IInvokeProvider>(seventeen.get(), uia::invoke_provider_iid), nullptr);
    EXPECT_EQ(seventeen->SetFocus(), uia::element_not_available);
    int rows = 0;
    EXPECT_EQ(
        query<uia::IGridProvider>(grid.get(), uia::grid_provider_iid)->get_RowCount(&rows), uia::element_not_available);
    auto root_of_window = query<IRawElementProviderFragmentRoot>(root.get(), IID_IRawElementProviderFragmentRoot);
    IRawElementProviderFragment* found = nullptr;
    EXPECT_EQ(root_of_window->ElementProviderFromPoint(300, 300, &found), uia::element_not_available);
    EXPECT_EQ(found, nullptr);
}

}

namespace {

// Does without the fixture, whose SetUp goes through ShowMainForm and drains the input. Here the
// window is opened and the turn ended by hand, so that the provider can be asked in between.
TEST(UiaBeforeTheFirstTurn, AnAskBeforeTheLoopsFirstTurnFindsNoNodeAndTheFirstTurnTellsThemAll)
{
    fw::win32::Win32Backend backend;
    Recorder recorder;
    backend.automation().send_events_to(&recorder);
    {
        // In a scope of its own, so that the application is gone before the recorder and the
        // backend it reports to.
        fw::TApplication application(backend);
        application.Initialize();
        application.CreateForm(Morvane_3);
        advisor::name_for_listeners(*Morvane_3);
        // The window made, as ShowMainForm makes it, before any turn.
        backend.open_window(*Morvane_3);
        HWND window = window_of_this_thread();
        ASSERT_NE(window, nullptr);
        EXPECT_NE(SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(uia::root_object_id)), 0);
        Com<IRawElementProviderSimple> root(backend.automation().root());
        auto root_fragment = fragment(root.get());
        ASSERT_TRUE(root_fragment);
        // The root exists as soon as it is asked for, but it has no children until a turn has
        // ended.
        EXPECT_FALSE(go(root_fragment.get(), NavigateDirection_FirstChild));
        EXPECT_TRUE(recorder.told.empty());

        backend.turn_ended(*Morvane_3);
        // One event for the whole tree, not one for each element. As an ASSERT it also guards the
        // index below.
        ASSERT_EQ(recorder.told.size(), 1u);
        EXPECT_EQ(recorder.told[0].event, uia::structure_changed_event);
        auto grid = go(root_fragment.get(), NavigateDirection_FirstChild);
        ASSERT_TRUE(grid);
        EXPECT_EQ(name_of(grid.get()), "Numbers");
        backend.close_window();
    }
    Morvane_3 = nullptr;
}

// Run in a process of its own (tests/win32/CMakeLists.txt): a DLL once
// loaded stays for the process.
TEST(UiaLoad, UiAutomationIsLoadedAtTheFirstAskForItAndNotBefore)
{
    fw::win32::Win32Backend backend;
    auto application = std::make_unique<fw::TApplication>(backend);
    application->Initialize();
    application->CreateForm(Morvane_3);
    advisor::name_for_listeners(*Morvane_3);
    application->ShowMainForm();
    HWND window = window_of_this_thread();
    ASSERT_NE(window, nullptr);
    // Five waits of up to 20 ms each let the window handle its opening messages, so the check
    // below covers ordinary running and not just the moment of creation.
    for (int turn = 0; turn < 5; ++turn) {
        fw::InputEvent event;
        backend.wait_input(backend.monotonic_ms() + 20, event);
    }
    // GetModuleHandleW only looks among the loaded modules and loads nothing itself, so asking
    // does not spoil the check.
    EXPECT_EQ(GetModuleHandleW(L"uiautomationcore.dll"), nullptr) << "loaded before anyone asked";
    EXPECT_EQ(backend.automation().root(), nullptr);

    EXPECT_NE(SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(uia::root_object_id)), 0);
    EXPECT_NE(GetModuleHandleW(L"uiautomationcore.dll"), nullptr);
    Com<IRawElementProviderSimple> root(backend.automation().root());
    EXPECT_NE(root, nullptr);
    // The application goes first while `root` still holds its reference, which is released at the
    // end of the test.
    application.reset();
    Morvane_3 = nullptr;
}

}
