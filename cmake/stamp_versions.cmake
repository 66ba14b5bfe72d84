# Writes OUTPUT as INPUT with every "@version:NAME@" replaced by the first
# 16 hex digits of the SHA-256 of SITE/NAME. The page asks for its own files
# as NAME?v=VERSION: an address that names the file's contents, so that no
# cache, the browser's or the service worker's, can answer it with another
# build's bytes. Run as cmake -P; INPUT and OUTPUT may be the same file.
foreach(variable SITE INPUT OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "stamp_versions.cmake needs -D${variable}=...")
    endif()
endforeach()

file(READ "${INPUT}" text)
string(REGEX MATCHALL "@version:[^@\"' ]+@" placeholders "${text}")
list(REMOVE_DUPLICATES placeholders)
foreach(placeholder IN LISTS placeholders)
    string(REGEX REPLACE "^@version:(.*)@$" "\\1" name "${placeholder}")
    if(NOT EXISTS "${SITE}/${name}")
        message(FATAL_ERROR "${INPUT} asks for the version of ${name}, which ${SITE} lacks")
    endif()
    file(SHA256 "${SITE}/${name}" digest)
    string(SUBSTRING "${digest}" 0 16 version)
    string(REPLACE "${placeholder}" "${version}" text "${text}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
