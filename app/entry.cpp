#include "app/entry.h"

#include "advisor/access_names.h"
#include "board/unit1.h"
#include "framework/application.h"
#include "framework/words.h"

#include <cstdio>
#include <memory>
#include <string>

namespace app {

namespace {

int fail(fw::TApplication& application, fw::Exception const& e)
{
    // TRANSLATORS: said when the program fails for a reason it cannot name.
    std::string const message = e.Message().empty() ? std::string(fw::tr("unexpected failure")) : e.Message();
    std::fprintf(stderr, "morvane: %s\n", message.c_str());
    application.ShowException(e);
    return 1;
}

// Runs the start-up `steps`; whatever escapes them is shown and makes the
// exit status 1.
template<typename Steps>
int start_guarded(fw::TApplication& application, Steps const& steps)
{
    try {
        steps();
    } catch (fw::Exception const& e) {
        return fail(application, e);
    } catch (std::exception const& e) {
        return fail(application, fw::Exception(e.what()));
    } catch (...) {
        // The empty message makes fail print "unexpected failure" instead.
        return fail(application, fw::Exception(""));
    }
    return 0;
}

}

int run_morvane(fw::Backend& backend)
{
    int status;
    {
        fw::TApplication application(backend);
        status = start_guarded(application, [&application] {
            application.Initialize();
            application.CreateForm(Morvane_3);
            // The keyboard finds the tiles by their words.
            advisor::name_for_listeners(*Morvane_3);
            application.Run();
        });
    }
    Morvane_3 = nullptr; // the window went with the application
    return status;
}

std::unique_ptr<fw::TApplication> create_morvane(fw::Backend& backend)
{
    auto application = std::make_unique<fw::TApplication>(backend);
    int status = start_guarded(*application, [&application] {
        application->Initialize();
        application->CreateForm(Morvane_3);
        advisor::name_for_listeners(*Morvane_3);
    });
    if (status == 0)
        return application;
    application.reset();
    Morvane_3 = nullptr;
    return nullptr;
}

}
