// A small form on the real X11 backend for the test of the exception display:
// a click on its left end throws, a click on its right end writes "click" on
// standard output. The box, centred over the form and at most 400 pixels
// wide, leaves the right end uncovered. Knows nothing of the board.
#include "framework/application.h"
#include "framework/x11/x11_backend.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::shared_ptr<fw::TPicture const> solid(int width, int height, fw::Rgb colour)
{
    return std::make_shared<fw::TPicture>(width, height,
        std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), fw::Framebuffer::pack(colour)));
}

class ThrowingForm : public fw::TForm {
public:
    explicit ThrowingForm(fw::TApplication& owner)
        : fw::TForm(owner)
    {
        Caption = "Error box test";
        Left = 100;
        Top = 100;
        StayOnTop = true;
        Resizable = false;
        MinimizeBox = false;
        MaximizeBox = false;
        SetClientSize(480, 160);
        auto* thrower = CreateControl<fw::TImage>("Thrower", { 0, 0, 120, 160 });
        thrower->SetPicture(solid(120, 160, { 0, 0, 160 }));
        thrower->OnClick = [](fw::TObject*) {
            throw fw::Exception("The handler failed on purpose, with a message long enough to be wrapped over "
                                "several lines of the box: it goes on and on so that no single line could hold "
                                "it, and the box has to break it at the spaces between its words.");
        };
        auto* counter = CreateControl<fw::TImage>("Counter", { 440, 0, 40, 160 });
        counter->SetPicture(solid(40, 160, { 0, 160, 0 }));
        counter->OnClick = [](fw::TObject*) {
            std::puts("click");
            std::fflush(stdout);
        };
    }
};

}

int main()
{
    fw::x11::X11Backend backend;
    fw::TApplication application(backend);
    application.Title = "Morvane 3.0";
    try {
        application.Initialize();
        ThrowingForm* form = nullptr;
        application.CreateForm(form);
        application.Run();
    } catch (fw::Exception const& e) {
        std::fprintf(stderr, "error_box_program: %s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
