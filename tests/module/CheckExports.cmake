# Fails unless the module's own dynamic exports are exactly GetPluginFactory, ModuleEntry and
# ModuleExit. Weak and unique symbols of the C++ standard library (template instantiations
# and their type information) are allowed: every shared library that uses them exports them.
# Usage: cmake -DNM=<nm> -DMODULE=<Quavel.so> -P CheckExports.cmake

execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(own_exports "")
set(unexpected "")

foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.+)$")
        continue()
    endif()

    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")

    if(type MATCHES "^[WVu]$" AND name MATCHES "^_Z(T[ISVT]|Z)?N?K?(St|9__gnu_cxx)")
        continue()
    endif()

    if(type MATCHES "^[TDBR]$")
        list(APPEND own_exports "${name}")
    else()
        list(APPEND unexpected "${type} ${name}")
    endif()
endforeach()

list(SORT own_exports)
set(expected "GetPluginFactory;ModuleEntry;ModuleExit")

if(NOT own_exports STREQUAL expected OR unexpected)
    message(FATAL_ERROR "exports: ${own_exports}; expected: ${expected}; other: ${unexpected}")
endif()

message(STATUS "exports: ${own_exports}")
