// Hands the application's loop to the page: instead of a loop that sleeps,
// the page runs one turn whenever input arrives or the earliest timer falls
// due, through the functions this file exports to board.js.
#pragma once

#include "framework/application.h"
#include "framework/web/web_backend.h"

namespace fw::web {

// `application` has its main form, which the first turn shows unless it is
// shown already; it and `backend` live as long as the page.
void run_from_page(TApplication& application, WebBackend& backend);

// The application the page runs, if any.
TApplication* page_application();

}
