# Writes a site's service worker: run as cmake -P with SITE (the site's
# folder), TEMPLATE (sw.js.in) and FILES (the site's files, ;-separated).
# The cache name comes from the files' contents, so every build that changes
# a byte gets a cache of its own and the old one is dropped.
foreach(variable SITE TEMPLATE FILES)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "web_service_worker.cmake needs -D${variable}=...")
    endif()
endforeach()

set(digests "")
set(listed "\"./\"")
foreach(file IN LISTS FILES)
    if(NOT EXISTS "${SITE}/${file}")
        message(FATAL_ERROR "The site has no ${file} in ${SITE}")
    endif()
    file(SHA256 "${SITE}/${file}" digest)
    string(APPEND digests "${file} ${digest}\n")
    string(APPEND listed ", \"${file}\"")
endforeach()
string(SHA256 build_digest "${digests}")
string(SUBSTRING "${build_digest}" 0 16 MORVANE_BUILD_ID)
set(MORVANE_SITE_FILES "${listed}")
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
