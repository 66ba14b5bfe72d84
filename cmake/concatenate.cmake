# Writes OUTPUT as the files of INPUTS (;-separated) one after another, then
# those of AS_IS: the page's scripts go to the browser as one file. The
# lines of INPUTS that are comments alone are left out; they are for the
# reader of the sources, and every first visit would download them. Run as
# cmake -P.
foreach(variable OUTPUT INPUTS)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "concatenate.cmake needs -D${variable}=...")
    endif()
endforeach()

set(joined "")
foreach(input IN LISTS INPUTS)
    file(READ "${input}" text)
    string(REGEX REPLACE "\n[ ]*//[^\n]*" "" text "\n${text}")
    string(REGEX REPLACE "^\n" "" text "${text}")
    string(APPEND joined "${text}")
endforeach()
foreach(input IN LISTS AS_IS)
    file(READ "${input}" text)
    string(APPEND joined "${text}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${joined}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
