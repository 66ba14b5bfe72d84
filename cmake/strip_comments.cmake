# Writes OUTPUT as INPUT without its comments: /* ... */ in a style sheet
# (KIND css), <!-- ... --> in a page (KIND html), and the lines they leave
# empty. They are for the reader of the sources; on a slow phone the page's
# parser took a third longer with them, and stopped halfway to let other
# tasks run, which held the first frame back by some 30 ms. Run as
# cmake -P; INPUT and OUTPUT may be the same file.
foreach(variable INPUT OUTPUT KIND)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "strip_comments.cmake needs -D${variable}=...")
    endif()
endforeach()

file(READ "${INPUT}" text)
if(KIND STREQUAL "css")
    # A comment holds no "*/" before its end.
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
elseif(KIND STREQUAL "html")
    # A comment holds no "--" before its end.
    string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" text "${text}")
else()
    message(FATAL_ERROR "strip_comments.cmake: no kind of file named '${KIND}' (css, html)")
endif()
string(REGEX REPLACE "\n[ \t]*\n(([ \t]*\n)*)" "\n" text "${text}")
string(REGEX REPLACE "^[ \t]*\n" "" text "${text}")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
