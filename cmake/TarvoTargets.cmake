# Shared compile options for every target of the project.
function(tarvo_compile_options target)
    if(MSVC)
        # Sources are UTF-8 (the operator's texts); standard conformance as g++ has it.
        target_compile_options(${target} PRIVATE /W4 /utf-8 /permissive- /Zc:__cplusplus /bigobj)
        if(TARVO_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
        if(TARVO_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# tarvo_library(name SOURCES ... [PUBLIC ...] [PRIVATE ...] [ROOT dir]): a static library of
# one subsystem folder. PUBLIC lists what its headers include (its users compile against it
# too), PRIVATE what only its sources include; src/layers.txt says which libraries of src/ it
# may name, and the `layers` test that it names exactly those it includes. ROOT is the folder
# its headers are included from (default src/).
function(tarvo_library name)
    cmake_parse_arguments(ARG "" "ROOT" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    if(NOT ARG_ROOT)
        set(ARG_ROOT "${PROJECT_SOURCE_DIR}/src")
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${ARG_ROOT}")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    tarvo_compile_options(${name})
    tarvo_strict_strings(${name})
endfunction()

# tarvo_strict_strings(target): no implicit conversion between byte strings and QString or
# QUrl in the target's own files: a text's encoding is always said (QStringLiteral, u""_s,
# QString::fromUtf8, QLatin1StringView), and an address is never a plain string.
function(tarvo_strict_strings target)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                               QT_NO_URL_CAST_FROM_STRING)
endfunction()

# tarvo_folder_library(name [PUBLIC ...] [PRIVATE ...] [EXCLUDE file...]): every .cpp/.h under
# the current folder (recursively), but the EXCLUDE ones (paths relative to the folder),
# becomes the static library `name`.
function(tarvo_folder_library name)
    cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
    list(TRANSFORM ARG_EXCLUDE PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    if(ARG_EXCLUDE)
        list(REMOVE_ITEM _sources ${ARG_EXCLUDE})
    endif()
    tarvo_library(${name} SOURCES ${_sources} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# tarvo_interface_library(name SOURCES ... LIBS ...): the shared library of the interfaces that
# the program and its modules have in common, built where TARVO_INTERFACE_DIR says. Every symbol
# it defines is visible, so there is no list of exports to keep; it must not need anything that
# its LIBS do not give.
function(tarvo_interface_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    tarvo_link_completely(${name})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${TARVO_INTERFACE_DIR}")
    tarvo_compile_options(${name})
    tarvo_strict_strings(${name})
endfunction()

# tarvo_module(name SOURCES ... LIBS ...): a module the application loads when it first needs
# it, from TARVO_MODULE_DIR. It shows only its entry functions (tarvoCreate*). The interfaces
# it implements come from the interface library among its LIBS, which the program links too;
# a symbol that none of its LIBS defines fails the module's link.
function(tarvo_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/module.map")
    tarvo_link_completely(${name})
    # Installed, it finds the interface library from its own folder.
    file(RELATIVE_PATH _up "/${TARVO_MODULE_DIR}" "/${TARVO_INTERFACE_DIR}")
    string(REGEX REPLACE "/$" "" _up "${_up}")
    set_target_properties(${name} PROPERTIES PREFIX "" LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/module.map"
                          LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${TARVO_MODULE_DIR}"
                          INSTALL_RPATH "$ORIGIN/${_up}")
    tarvo_compile_options(${name})
    tarvo_strict_strings(${name})
endfunction()

# A shared library or module of the program leaves no symbol undefined for whoever loads it to
# provide: what it uses must come from the libraries it links, or its link fails and names the
# symbol. (The sanitizers' run-time is given by the executables, so those builds leave it out.)
function(tarvo_link_completely target)
    if(NOT TARVO_SANITIZERS AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_link_options(${target} PRIVATE "LINKER:--no-undefined")
    endif()
endfunction()
