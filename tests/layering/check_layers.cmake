# Fails when a file includes across the layers: each folder below may include only the layers it
# names, and the portable ones no toolkit or system header. It reads the sources themselves, so
# it holds on every host, whatever include roots the build made there.
# Usage: cmake -DROOT=<source dir> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT is not set")
endif()

# Qt, X11 and xcb, Wayland, D-Bus and PipeWire, Windows, macOS frameworks.
set(toolkit_or_system
    "^Q[A-Za-z]*$" "^Qt[A-Za-z]*/" "^X11/" "^xcb/" "^wayland" "^dbus" "^pipewire" "^spa/"
    "^gio/" "^glib" "^windows\\.h$" "^Windows\\.h$" "^winuser\\.h$" "^CoreGraphics/"
    "^CoreFoundation/" "^ApplicationServices/" "^AppKit/" "^Cocoa/" "^unistd\\.h$" "^sys/")
# Sockets and the network, in Qt and in the system.
set(network
    "^QAbstractSocket$" "^QTcpSocket$" "^QTcpServer$" "^QUdpSocket$" "^QLocalSocket$"
    "^QLocalServer$" "^QSsl" "^QHostAddress$" "^QNetwork" "^QWebSocket" "^QHttpServer"
    "^QtNetwork/" "^QtWebSockets/" "^QtHttpServer/" "^sys/socket\\.h$" "^sys/epoll\\.h$"
    "^netinet/" "^arpa/" "^netdb\\.h$")

# One row a layer: its folder, the layers its quoted includes may name (as the include roots
# name them), and what its angle-bracket includes must not name ("toolkit", "network" or
# nothing). A file belongs to the longest folder that holds it.
set(layers
    "helper/ports|ports/|toolkit"
    "helper/core/input|core/input/ ports/|toolkit"
    "helper/core/session|core/ ports/|toolkit"
    "helper/adapters/x11|adapters/x11/ core/input/ ports/|"
    "helper/adapters/portal|adapters/portal/ core/input/ ports/|"
    "helper/adapters/win|adapters/win/ core/input/ ports/|"
    "helper/adapters/mac|adapters/mac/ core/input/ ports/|"
    "helper/adapters/qt|adapters/qt/ core/input/ ports/|"
    "helper/ui|ui/ core/ ports/|"
    "helper/hosts|hosts/ adapters/ core/ ports/|"
    "service/rules|rules/|network"
    "service/server|server/ rules/ adapters/qt/termination_signals.h|"
)

set(violations "")
set(checked 0)
foreach(row IN LISTS layers)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 folder)
    list(GET fields 1 allowed)
    list(GET fields 2 forbidden_kind)
    string(REPLACE " " ";" allowed "${allowed}")
    set(forbidden "")
    if(forbidden_kind)
        set(forbidden ${${forbidden_kind}})
    endif()
    # The rows of deeper folders take their own files.
    set(deeper "")
    foreach(other IN LISTS layers)
        string(REGEX REPLACE "\\|.*" "" other_folder "${other}")
        if(other_folder MATCHES "^${folder}/")
            list(APPEND deeper "${ROOT}/${other_folder}/")
        endif()
    endforeach()
    file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.mm")
    if(NOT files)
        message(FATAL_ERROR "The layer ${folder} holds no sources: is the table out of date?")
    endif()
    foreach(file IN LISTS files)
        set(owned TRUE)
        foreach(prefix IN LISTS deeper)
            string(FIND "${file}" "${prefix}" at)
            if(at EQUAL 0)
                set(owned FALSE)
            endif()
        endforeach()
        if(NOT owned)
            continue()
        endif()
        math(EXPR checked "${checked} + 1")
        get_filename_component(own_folder "${file}" DIRECTORY)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS includes)
            string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _ "${line}")
            set(name "${CMAKE_MATCH_1}")
            set(wrong FALSE)
            if(line MATCHES "\"")
                # A file beside it (a generated .moc among them) is its own layer.
                if(NOT name MATCHES "/" )
                    continue()
                endif()
                set(wrong TRUE)
                foreach(prefix IN LISTS allowed)
                    string(FIND "${name}" "${prefix}" at)
                    if(at EQUAL 0)
                        set(wrong FALSE)
                    endif()
                endforeach()
            else()
                foreach(pattern IN LISTS forbidden)
                    if(name MATCHES "${pattern}")
                        set(wrong TRUE)
                    endif()
                endforeach()
            endif()
            if(wrong)
                file(RELATIVE_PATH where "${ROOT}" "${file}")
                string(APPEND violations "\n  ${where}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "Includes across the layers:${violations}")
endif()
message(STATUS "${checked} files include only the layers they may")
