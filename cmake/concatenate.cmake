# Writes OUTPUT as the files of INPUTS (;-separated) one after another: the
# page's scripts go to the browser as one file. Run as cmake -P.
foreach(variable OUTPUT INPUTS)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "concatenate.cmake needs -D${variable}=...")
    endif()
endforeach()

set(joined "")
foreach(input IN LISTS INPUTS)
    file(READ "${input}" text)
    string(APPEND joined "${text}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${joined}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
