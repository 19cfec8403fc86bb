# Runs cmake/Layers.cmake on small trees written for the purpose, one per rule, and checks
# that it passes or fails with the message of that rule:
#   cmake -DWORK=<empty folder> -P cmake/LayersRules.cmake
# The table of every tree: `high` above `low` and `side`, which share a layer.
cmake_minimum_required(VERSION 3.25)

set(_checker "${CMAKE_CURRENT_LIST_DIR}/Layers.cmake")
set(_failures 0)

# layers_case(name PASS|FAIL regex FILES path text ... LINKS text): `text` of a file is its
# lines joined by `|`; LINKS sets what the libraries link (the configure step's file).
function(layers_case name outcome regex)
    cmake_parse_arguments(ARG "" "LINKS" "FILES" ${ARGN})
    set(_root "${WORK}/${name}")
    file(REMOVE_RECURSE "${_root}")
    file(WRITE "${_root}/src/layers.txt" "# top first\nhigh\nlow side\n")
    foreach(_name high low side)
        file(WRITE "${_root}/src/${_name}/Empty.h" "#pragma once\n")
    endforeach()
    set(_files ${ARG_FILES})
    while(_files)
        list(POP_FRONT _files _path _text)
        string(REPLACE "|" "\n" _text "${_text}")
        file(WRITE "${_root}/src/${_path}" "${_text}\n")
    endwhile()
    set(_links "")
    foreach(_name high low side)
        string(APPEND _links "set(TARVO_BUILT_${_name} ON)\n")
    endforeach()
    string(REPLACE "|" "\n" _extra "${ARG_LINKS}")
    file(WRITE "${_root}/links.cmake" "${_links}${_extra}\n")
    execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${_root} -DTABLE=${_root}/src/layers.txt
                            -DLINKS=${_root}/links.cmake -P "${_checker}"
                    RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    if(outcome STREQUAL "PASS" AND NOT _result EQUAL 0)
        set(_wrong "failed")
    elseif(outcome STREQUAL "FAIL" AND _result EQUAL 0)
        set(_wrong "passed")
    elseif(NOT _out MATCHES "${regex}")
        set(_wrong "did not say /${regex}/")
    endif()
    if(DEFINED _wrong)
        message(NOTICE "${name}: the check ${_wrong}:\n${_out}")
        math(EXPR _count "${_failures} + 1")
        set(_failures ${_count} PARENT_SCOPE)
    endif()
endfunction()

layers_case(downward_linked PASS "keeps to src/layers.txt"
    FILES high/A.cpp "#include \"high/Empty.h\"|#include \"low/Empty.h\""
    LINKS "set(TARVO_LINKS_all_high low)")
layers_case(upward FAIL "src/low/B.cpp:2: `low` includes \"high/Empty.h\" of `high`, a layer above it"
    FILES low/B.cpp "// a comment|#include \"high/Empty.h\""
    LINKS "set(TARVO_LINKS_all_low high)")
layers_case(upward_by_relative_path FAIL "src/low/B.cpp:1: `low` includes \"../high/Empty.h\" of `high`, a layer above it"
    FILES low/B.cpp "#include \"../high/Empty.h\""
    LINKS "set(TARVO_LINKS_all_low high)")
layers_case(same_layer FAIL "src/low/B.h:2: `low` includes \"side/Empty.h\" of `side`, on the same layer"
    FILES low/B.h "#pragma once|#include \"side/Empty.h\""
    LINKS "set(TARVO_LINKS_all_low side)|set(TARVO_LINKS_public_low side)")
layers_case(included_not_linked FAIL "src/high/A.cpp:3: includes `low`, but tarvo_high does not link tarvo_low"
    FILES high/A.cpp "#include <vector>||#include \"low/Empty.h\"")
layers_case(included_under_if_not_linked PASS "keeps to"
    FILES high/A.cpp "#if WITH_LOW|#include \"low/Empty.h\"|#endif")
layers_case(linked_not_included FAIL "tarvo_high links tarvo_low, but no file of `high` includes it"
    LINKS "set(TARVO_LINKS_all_high low)")
layers_case(header_needs_public FAIL "src/high/A.h:2: a header includes `low`, so tarvo_high links tarvo_low PUBLIC"
    FILES high/A.h "#pragma once|#include \"low/Empty.h\""
    LINKS "set(TARVO_LINKS_all_high low)")
layers_case(public_without_header FAIL "tarvo_high links tarvo_low PUBLIC, but only its sources include it: PRIVATE"
    FILES high/A.cpp "#include \"low/Empty.h\""
    LINKS "set(TARVO_LINKS_all_high low)|set(TARVO_LINKS_public_high low)")
layers_case(outside_every_library FAIL "src/high/A.cpp:1: includes \"elsewhere/X.h\", which is neither beside it nor in a library"
    FILES high/A.cpp "#include \"elsewhere/X.h\"")
layers_case(moc_output PASS "keeps to"
    FILES high/A.cpp "#include \"A.moc\"")

if(_failures GREATER 0)
    message(FATAL_ERROR "${_failures} rule(s) of cmake/Layers.cmake not kept")
endif()
