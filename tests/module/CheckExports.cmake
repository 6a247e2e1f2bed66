# Fails unless the module's dynamic exports are exactly GetPluginFactory, ModuleEntry and
# ModuleExit: no other symbol of its own and none of the C++ library's.
# Usage: cmake -DNM=<nm> -DMODULE=<Quavel.so> -P CheckExports.cmake

execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(functions "")
set(unexpected "")

foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.+)$")
        continue()
    endif()

    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")

    if(type STREQUAL "T")
        list(APPEND functions "${name}")
    else()
        list(APPEND unexpected "${type} ${name}")
    endif()
endforeach()

list(SORT functions)
set(expected "GetPluginFactory;ModuleEntry;ModuleExit")

if(NOT functions STREQUAL expected OR unexpected)
    message(FATAL_ERROR "exported functions: ${functions}; expected: ${expected}; other exports: ${unexpected}")
endif()

message(STATUS "exports: ${functions}")
