# Fails when the portable core (input/, session/ and the interfaces in platform/) includes a
# toolkit or system header, or reaches up into the adapters, the window, tools or tests.
# Usage: cmake -DROOT=<source dir> -P check_core_includes.cmake
if(NOT ROOT)
    message(FATAL_ERROR "ROOT is not set")
endif()

file(GLOB_RECURSE core_files
    "${ROOT}/input/*.h" "${ROOT}/input/*.cpp"
    "${ROOT}/session/*.h" "${ROOT}/session/*.cpp")
file(GLOB interface_files "${ROOT}/platform/*.h")

# Qt, X11 and xcb, Wayland, D-Bus and PipeWire, Windows, macOS frameworks.
set(forbidden_system
    "^Q[A-Za-z]*$" "^Qt[A-Za-z]*/" "^X11/" "^xcb/" "^wayland" "^dbus" "^pipewire" "^spa/"
    "^gio/" "^glib" "^windows\\.h$" "^Windows\\.h$" "^winuser\\.h$" "^CoreGraphics/"
    "^CoreFoundation/" "^ApplicationServices/" "^AppKit/" "^Cocoa/")
set(forbidden_local "^app/" "^platform/[^/]+/" "^tools/" "^tests/" "^bench/")

set(violations "")
foreach(file IN LISTS core_files interface_files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _ "${line}")
        set(name "${CMAKE_MATCH_1}")
        set(patterns ${forbidden_system})
        if(line MATCHES "\"")
            set(patterns ${forbidden_local})
        endif()
        foreach(pattern IN LISTS patterns)
            if(name MATCHES "${pattern}")
                file(RELATIVE_PATH where "${ROOT}" "${file}")
                string(APPEND violations "\n  ${where}: ${line}")
                break()
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "The core includes what it must not:${violations}")
endif()
list(LENGTH core_files core_count)
list(LENGTH interface_files interface_count)
message(STATUS "${core_count} core files and ${interface_count} interfaces include only the core")
