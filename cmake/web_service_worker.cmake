# Writes a site's service worker: run as cmake -P with SITE (the site's
# folder), TEMPLATE (sw.js.in), FILES (the site's files, ;-separated, kept
# at install) and LAZY_FILES (kept once the page has fetched them).
# The worker is given each file's SHA-256, and keeps no byte that does not
# match it. Its cache is named after all of them and the worker's own code,
# so every build that changes a byte gets a cache of its own and the old one
# is dropped.
foreach(variable SITE TEMPLATE FILES)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "web_service_worker.cmake needs -D${variable}=...")
    endif()
endforeach()

# "name": "digest" pairs of a JavaScript object, in the order given.
function(digest_list out_list out_digests)
    set(listed "")
    set(digests "")
    foreach(file IN LISTS ARGN)
        if(NOT EXISTS "${SITE}/${file}")
            message(FATAL_ERROR "The site has no ${file} in ${SITE}")
        endif()
        file(SHA256 "${SITE}/${file}" digest)
        string(APPEND digests "${file} ${digest}\n")
        if(listed)
            string(APPEND listed ", ")
        endif()
        string(APPEND listed "\"${file}\": \"${digest}\"")
        # The site's root is its page.
        if(file STREQUAL "index.html")
            string(APPEND listed ", \"./\": \"${digest}\"")
        endif()
    endforeach()
    set(${out_list} "${listed}" PARENT_SCOPE)
    set(${out_digests} "${digests}" PARENT_SCOPE)
endfunction()

digest_list(MORVANE_SITE_FILES precached ${FILES})
digest_list(MORVANE_SITE_LAZY_FILES lazy ${LAZY_FILES})

# What each gzip file of the site unpacks to: a host may send such a file
# with Content-Encoding gzip, so that it arrives unpacked.
set(MORVANE_SITE_UNPACKED "")
foreach(file IN LISTS FILES LAZY_FILES)
    file(READ "${SITE}/${file}" magic LIMIT 2 HEX)
    if(NOT magic STREQUAL "1f8b")
        continue()
    endif()
    set(unpacked "${SITE}.unpacked")
    execute_process(COMMAND gzip -dc "${SITE}/${file}" OUTPUT_FILE "${unpacked}" RESULT_VARIABLE failed)
    if(failed)
        file(REMOVE "${unpacked}")
        message(FATAL_ERROR "${SITE}/${file} starts as gzip but does not unpack")
    endif()
    file(SHA256 "${unpacked}" digest)
    file(REMOVE "${unpacked}")
    if(MORVANE_SITE_UNPACKED)
        string(APPEND MORVANE_SITE_UNPACKED ", ")
    endif()
    string(APPEND MORVANE_SITE_UNPACKED "\"${file}\": \"${digest}\"")
endforeach()
file(SHA256 "${TEMPLATE}" worker_digest)
string(SHA256 build_digest "${lazy}${precached}sw.js ${worker_digest}\n")
string(SUBSTRING "${build_digest}" 0 16 MORVANE_BUILD_ID)
# Written without its comments, which are for the reader of sw.js.in: every
# visit fetches the worker anew.
file(READ "${TEMPLATE}" worker)
string(REGEX REPLACE "\n[ ]*//[^\n]*" "" worker "\n${worker}")
string(REGEX REPLACE "^\n" "" worker "${worker}")
string(CONFIGURE "${worker}" worker @ONLY)
file(WRITE "${SITE}/sw.js" "${worker}")
