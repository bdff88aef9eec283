# The build of the core and the Windows layer alone, with their tests, for mingw cross builds
# where Qt is not to be had. The tests run under wine through CMAKE_CROSSCOMPILING_EMULATOR.

# Debian's nlohmann headers suit any compiler, but /usr/include itself must not reach a cross
# compiler: only a folder holding the nlohmann folder goes on its include path.
set(nlohmann_root ${CMAKE_BINARY_DIR}/nlohmann-include)
file(MAKE_DIRECTORY ${nlohmann_root})
file(CREATE_LINK /usr/include/nlohmann ${nlohmann_root}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${nlohmann_root})

# GoogleTest from Debian's sources, built with the cross compiler and without our warnings.
get_directory_property(own_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${own_options}")

# The programs side by side, as they are installed: the tests start the guardian from there.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

enable_testing()
include(cmake/IncludeRoots.cmake)
add_subdirectory(helper/ports)
add_subdirectory(helper/core/input)
add_subdirectory(helper/adapters/win)
add_subdirectory(testing/fakes)
add_subdirectory(tests/win)

if(VORNIK_BENCH)
    add_executable(win_sink_bench bench/win_sink_bench.cpp)
    target_link_libraries(win_sink_bench PRIVATE vornik_adapter_win)
endif()
