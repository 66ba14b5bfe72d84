// A UI Automation client in a process of its own, as a screen reader is:
// finds the board's window by its title, walks its raw tree from the
// window handle and prints each element, one a line:
//
//   DEPTH CONTROL_TYPE LIVE_SETTING HAS_KEYBOARD_FOCUS IS_KEYBOARD_FOCUSABLE AUTOMATION_ID|NAME
//
// (-1 for a property the element does not give). Only the node calls that
// wine 8's uiautomationcore offers are used: UiaNodeFromHandle, UiaNavigate
// and UiaGetPropertyValue; its IUIAutomation, BoundingRectangle and pattern
// calls are missing or stubs. Exit status 0 once the walk is printed.
//
// usage: uia_client WINDOW_TITLE
#include <windows.h>

#include <ole2.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// uiautomationcoreapi.h does not compile as C++ (a parameter is named
// `new`), and there is no import library: declared from Microsoft's
// documentation and looked up.
using Node = void*; // HUIANODE
struct Condition {
    int type; // ConditionType_True: 0
};
struct CacheRequest {
    Condition* view;
    int scope; // TreeScope_Element: 1
    int* properties;
    int property_count;
    int* patterns;
    int pattern_count;
    int mode; // AutomationElementMode_Full: 1
};
using NodeFromHandle = HRESULT(WINAPI*)(HWND, Node*);
using Navigate = HRESULT(WINAPI*)(Node, int, Condition*, CacheRequest*, SAFEARRAY**, BSTR*);
using GetPropertyValue = HRESULT(WINAPI*)(Node, int, VARIANT*);
using NodeFromVariant = HRESULT(WINAPI*)(VARIANT*, Node*);

constexpr int first_child = 3;
constexpr int next_sibling = 1;

NodeFromHandle node_from_handle;
Navigate navigate;
GetPropertyValue get_property;
NodeFromVariant node_from_variant;

template<typename Function>
bool look_up(HMODULE module, char const* name, Function& function)
{
    FARPROC found = GetProcAddress(module, name);
    std::memcpy(&function, &found, sizeof function);
    return found != nullptr;
}

int int_property(Node node, int id)
{
    VARIANT value;
    VariantInit(&value);
    int answer = -1;
    if (SUCCEEDED(get_property(node, id, &value))) {
        if (value.vt == VT_I4)
            answer = value.lVal;
        else if (value.vt == VT_BOOL)
            answer = value.boolVal == VARIANT_TRUE ? 1 : 0;
    }
    VariantClear(&value);
    return answer;
}

std::string text_property(Node node, int id)
{
    VARIANT value;
    VariantInit(&value);
    std::string answer;
    if (SUCCEEDED(get_property(node, id, &value)) && value.vt == VT_BSTR) {
        int size = WideCharToMultiByte(CP_UTF8, 0, value.bstrVal, -1, nullptr, 0, nullptr, nullptr);
        if (size > 1) {
            answer.resize(static_cast<std::size_t>(size));
            WideCharToMultiByte(CP_UTF8, 0, value.bstrVal, -1, answer.data(), size, nullptr, nullptr);
            answer.pop_back();
        }
    }
    VariantClear(&value);
    return answer;
}

// The element `direction` of `from` in the raw view, or null. The array
// that holds it is kept: the node is its.
Node go(Node from, int direction)
{
    Condition everything { 0 };
    CacheRequest request { &everything, 1, nullptr, 0, nullptr, 0, 1 };
    SAFEARRAY* data = nullptr;
    BSTR structure = nullptr;
    if (FAILED(navigate(from, direction, &everything, &request, &data, &structure)) || !data)
        return nullptr;
    LONG indices[2] = { 0, 0 };
    VARIANT element;
    VariantInit(&element);
    Node found = nullptr;
    if (SUCCEEDED(SafeArrayGetElement(data, indices, &element)))
        node_from_variant(&element, &found);
    return found;
}

int walk(Node node, int depth, int budget)
{
    for (Node child = go(node, first_child); child && budget > 0; child = go(child, next_sibling)) {
        --budget;
        std::printf("%d %d %d %d %d %s|%s\n", depth, int_property(child, 30003), int_property(child, 30135),
            int_property(child, 30008), int_property(child, 30009), text_property(child, 30011).c_str(),
            text_property(child, 30005).c_str());
        budget = walk(child, depth + 1, budget);
    }
    return budget;
}

}

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: uia_client WINDOW_TITLE\n");
        return 2;
    }
    HWND window = FindWindowW(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "uia_client: no window of that title\n");
        return 1;
    }
    HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
    if (!core || !look_up(core, "UiaNodeFromHandle", node_from_handle) || !look_up(core, "UiaNavigate", navigate)
        || !look_up(core, "UiaGetPropertyValue", get_property)
        || !look_up(core, "UiaHUiaNodeFromVariant", node_from_variant)) {
        std::fprintf(stderr, "uia_client: uiautomationcore.dll lacks the node calls\n");
        return 1;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        std::fprintf(stderr, "uia_client: COM does not start\n");
        return 1;
    }
    Node root = nullptr;
    if (FAILED(node_from_handle(window, &root)) || !root) {
        std::fprintf(stderr, "uia_client: no node for the window\n");
        return 1;
    }
    std::printf("0 %d %d %d %d %s|%s\n", int_property(root, 30003), int_property(root, 30135),
        int_property(root, 30008), int_property(root, 30009), text_property(root, 30011).c_str(),
        text_property(root, 30005).c_str());
    // A bound on the walk: the board has under a hundred elements.
    walk(root, 1, 500);
    std::fflush(stdout);
    return 0;
}
