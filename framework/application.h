// The application object: connects to the platform, owns the main form and
// runs the message loop until the form is closed.
#pragma once

#include "framework/backend.h"
#include "framework/exception.h"
#include "framework/form.h"

#include <functional>
#include <memory>
#include <string>

namespace fw {

class TApplication {
public:
    explicit TApplication(Backend& backend);
    ~TApplication();
    TApplication(TApplication const&) = delete;
    TApplication& operator=(TApplication const&) = delete;

    // Titles the exception display: the program's name, as its window shows it.
    std::string Title = "Morvane 3.0";

    void Initialize();

    // Constructs the main form with this application as its owner and points
    // `ref` at it. There is one form: a second call throws and leaves `ref`
    // and the main form as they were.
    template<typename F>
    void CreateForm(F*& ref)
    {
        if (m_main_form)
            throw Exception("CreateForm: the application has its main form already and shows no other.");
        m_main_form = std::make_unique<F>(*this);
        ref = static_cast<F*>(m_main_form.get());
    }

    TForm* MainForm() const { return m_main_form.get(); }

    // Shows the main form, then takes and dispatches input and timer ticks
    // until Terminate(); the window closes on the way out.
    void Run();
    void Terminate() { m_terminated = true; }
    bool Terminated() const { return m_terminated; }

    // Shows the main form. A screen that paints a few rows a turn gets its
    // first rows from the first turn after, so that showing the board and
    // painting it are not one long task.
    void ShowMainForm();
    bool Shown() const { return m_shown; }
    // One turn of the loop: wait for input or the earliest timer, dispatch
    // the input, fire the timers that are due, paint once.
    void RunTurn();

    // The standard exception display.
    void ShowException(Exception const& e);
    // Runs a handler; whatever it throws goes to the exception display.
    // Returns whether the handler ran to its end.
    bool Guarded(std::function<void()> const& handler);

private:
    void Dispatch(InputEvent const& event);

    Backend& m_backend;
    std::unique_ptr<TForm> m_main_form;
    bool m_terminated = false;
    bool m_shown = false;
};

}
