// The page's own words in the language in use: each element that
// web/index.html (or a page script) gives an id, with its English words
// there, takes the catalogue's words here; and the page's lang says the
// language to readers. The page keeps its English where no catalogue fits.
#pragma once

namespace fw::web {

void show_page_words();

}
