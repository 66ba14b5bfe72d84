// Tells the page's accessible layer (board_access.js) what assistive
// technology may know of the form: its access nodes whenever one changes,
// and, in words, what the form has just shown. Knows nothing of the board.
#pragma once

#include "framework/form.h"

namespace fw::web {

// After each turn: the nodes of `form` when they changed since the last
// call, then what it announced. A first call, or a call for another form
// than the last, tells every node and announces nothing.
void tell_page_access(TForm& form);

// A new application runs from the page: the next call tells every node anew.
void forget_page_access();

}
