#include "app/entry.h"

#include "board/unit1.h"
#include "framework/application.h"

#include <cstdio>

namespace app {

namespace {

int fail(fw::TApplication& application, fw::Exception const& e)
{
    std::fprintf(stderr, "morvane: %s\n", e.Message().empty() ? "unexpected failure" : e.Message().c_str());
    application.ShowException(e);
    return 1;
}

int run_application(fw::TApplication& application)
{
    try {
        application.Initialize();
        application.CreateForm(Morvane_3);
        application.Run();
    } catch (fw::Exception const& e) {
        return fail(application, e);
    } catch (std::exception const& e) {
        return fail(application, fw::Exception(e.what()));
    } catch (...) {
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
        status = run_application(application);
    }
    Morvane_3 = nullptr; // the window went with the application
    return status;
}

}
