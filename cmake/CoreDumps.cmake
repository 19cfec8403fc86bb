# Whether the application keeps core dumps. A dump holds the operator's access code in
# clear: builds that name a payment server (any address but the embedded sandbox and
# loopback) turn them off at start; the sandbox and loopback test builds keep them for
# debugging.
if(NOT COMMAND tarvo_is_loopback_address)
    include("${CMAKE_CURRENT_LIST_DIR}/CipherSettings.cmake")
endif()

# TRUE in `out` when a build talking to `address` ("host[:port]", empty: the embedded
# sandbox) keeps core dumps.
function(tarvo_keep_core_dumps address out)
    if(address STREQUAL "")
        set(${out} TRUE PARENT_SCOPE)
        return()
    endif()
    tarvo_is_loopback_address("${address}" _loopback)
    set(${out} ${_loopback} PARENT_SCOPE)
endfunction()

# As a script (cmake -DTARVO_SERVER_ADDRESS=... -P this file), only the decision is printed.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    tarvo_keep_core_dumps("${TARVO_SERVER_ADDRESS}" _keep)
    if(_keep)
        message(STATUS "core dumps kept")
    else()
        message(STATUS "core dumps off")
    endif()
endif()
