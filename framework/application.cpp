#include "framework/application.h"

#include "framework/clock.h"
#include "framework/words.h"

namespace fw {

TApplication::TApplication(Backend& backend)
    : m_backend(backend)
{
}

TApplication::~TApplication()
{
    // The form and its controls go before the window that showed them.
    m_main_form.reset();
    if (m_shown)
        m_backend.close_window();
}

void TApplication::Initialize()
{
    // The words first: what initialize() throws is said in them.
    std::string const language = choose_language(m_backend.preferred_languages(), catalogue_languages());
    use_words(language, language.empty() ? std::nullopt : m_backend.catalogue(language));
    m_backend.initialize();
}

void TApplication::ShowMainForm()
{
    if (!m_main_form)
        throw Exception("The application has no main form.");
    m_main_form->SetScale(m_backend.scale());
    m_backend.open_window(*m_main_form);
    m_shown = true;
    m_main_form->AttachScreen(&m_backend);
    if (m_backend.paint_rows_per_turn() == 0)
        m_main_form->PaintDirty();
    m_backend.turn_ended(*m_main_form);
}

void TApplication::Run()
{
    ShowMainForm();
    while (!m_terminated)
        RunTurn();
    m_main_form->AttachScreen(nullptr);
    m_backend.close_window();
    m_shown = false;
}

void TApplication::RunTurn()
{
    InputEvent event;
    m_main_form->SleptUntil(clock().monotonic_ms());
    if (m_backend.wait_input(m_main_form->NextTimerDeadline(), event))
        Dispatch(event);
    if (m_terminated)
        return;
    m_main_form->FireDueTimers(clock().monotonic_ms());
    // Before the paint: what assistive technology hands the form is shown
    // in this same turn.
    m_backend.turn_ended(*m_main_form);
    m_main_form->PaintDirty();
}

void TApplication::Dispatch(InputEvent const& event)
{
    TForm& form = *m_main_form;
    switch (event.kind) {
    case InputEvent::Kind::Press: form.MouseDown(form.DeviceToClient(event.at)); break;
    case InputEvent::Kind::Release: form.MouseUp(form.DeviceToClient(event.at)); break;
    case InputEvent::Kind::Move: form.MouseMove(form.DeviceToClient(event.at)); break;
    case InputEvent::Kind::Leave: form.MouseLeave(); break;
    case InputEvent::Kind::CloseRequest: Terminate(); break;
    case InputEvent::Kind::Expose: form.PresentAll(); break;
    case InputEvent::Kind::Key: form.KeyDown(event.key); break;
    case InputEvent::Kind::FocusIn: form.WindowFocusChanged(true); break;
    case InputEvent::Kind::FocusOut: form.WindowFocusChanged(false); break;
    case InputEvent::Kind::FocusNode: form.FocusNode(event.node); break;
    case InputEvent::Kind::TakeNode: form.TakeNode(event.node); break;
    case InputEvent::Kind::ScaleChanged:
        // Painted anew at the next paint of this turn; state, timers and
        // their deadlines are the form's and stay as they are. A scale the
        // form refuses is shown as an error, and the window keeps its own.
        Guarded([this, &form] {
            form.SetScale(m_backend.scale());
            m_backend.resize_window(form);
        });
        break;
    }
}

void TApplication::ShowException(Exception const& e) { m_backend.show_error(Title, e.Message()); }

bool TApplication::Guarded(std::function<void()> const& handler)
{
    try {
        handler();
        return true;
    } catch (Exception const& e) {
        ShowException(e);
    } catch (std::exception const& e) {
        ShowException(Exception(e.what()));
    } catch (...) {
        ShowException(Exception(""));
    }
    return false;
}

}
