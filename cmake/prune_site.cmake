# Removes from a site's folder every file the site does not list, so that
# what a host serves from it is the site and nothing else (a file an earlier
# build of another checkout left behind, say). Run as cmake -P with SITE
# (the folder) and KEEP (its files' names, ;-separated).
foreach(variable SITE KEEP)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "prune_site.cmake needs -D${variable}=...")
    endif()
endforeach()
if(NOT IS_DIRECTORY "${SITE}")
    return()
endif()

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${SITE}" "${SITE}/*")
foreach(entry IN LISTS entries)
    list(FIND KEEP "${entry}" index)
    if(index EQUAL -1)
        message(STATUS "Removing ${entry} from ${SITE}: the site does not list it")
        file(REMOVE_RECURSE "${SITE}/${entry}")
    endif()
endforeach()
