# The cipher of the remembered access code. The repository's own key and counter block are
# public: good enough for the embedded sandbox and for test servers on loopback, never for
# a build that names a payment server, whose operators' codes anyone holding the
# repository could then read back from a settings file.
set(TARVO_DEFAULT_AES_KEY "ea68ef0535d59a692daeecc744eb107235cafa176deda7a2460ecb6ccdfa8f40")
set(TARVO_DEFAULT_AES_IV "22f8e693a3f9c64741e9e788e937362f")

# True in `out` when the host of `address` ("host[:port]", IPv6 in brackets) is loopback.
function(tarvo_is_loopback_address address out)
    set(_host "${address}")
    if(_host MATCHES "^\\[([^]]*)\\]")
        set(_host "${CMAKE_MATCH_1}")
    else()
        string(REGEX REPLACE ":[0-9]*$" "" _host "${_host}")
    endif()
    string(TOLOWER "${_host}" _host)
    if(_host STREQUAL "localhost" OR _host STREQUAL "::1" OR _host MATCHES "^127\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

function(tarvo_check_cipher_settings address key iv)
    if(address STREQUAL "")
        return()
    endif()
    tarvo_is_loopback_address("${address}" _loopback)
    if(_loopback)
        return()
    endif()
    string(TOLOWER "${key}" _key)
    string(TOLOWER "${iv}" _iv)
    if(_key STREQUAL TARVO_DEFAULT_AES_KEY OR _iv STREQUAL TARVO_DEFAULT_AES_IV)
        message(FATAL_ERROR
            "TARVO_SERVER_ADDRESS names a payment server (${address}) but TARVO_AES_KEY or TARVO_AES_IV "
            "keeps the repository's public default: set both to values of your own "
            "(for example: openssl rand -hex 32, openssl rand -hex 16) and keep them.")
    endif()
endfunction()

# As a script (cmake -DTARVO_SERVER_ADDRESS=... -DTARVO_AES_KEY=... -DTARVO_AES_IV=... -P this
# file), only the check runs; absent key or counter block mean the defaults.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED TARVO_AES_KEY)
        set(TARVO_AES_KEY "${TARVO_DEFAULT_AES_KEY}")
    endif()
    if(NOT DEFINED TARVO_AES_IV)
        set(TARVO_AES_IV "${TARVO_DEFAULT_AES_IV}")
    endif()
    tarvo_check_cipher_settings("${TARVO_SERVER_ADDRESS}" "${TARVO_AES_KEY}" "${TARVO_AES_IV}")
    message(STATUS "cipher settings accepted")
endif()
