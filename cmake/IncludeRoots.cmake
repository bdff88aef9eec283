# Every target is given an include root of its own in the build tree, holding only the layers it
# owns, so that "layer/file.h" resolves only through the targets it links: the core cannot reach
# the adapters, the window or the tests by accident.
#
#   vornik_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <product> <layer>...)
#
# Each <layer> is a folder of <product> (helper, service, testing or the top of the tree, ".")
# and is included by its path below the product: helper/core/input as "core/input/...".
#
# Windows lets a program make symbolic links only in developer mode or as an administrator, so
# there each layer is a junction, which needs neither; the layers are folders of their own, so
# a junction shows what a link would.
function(vornik_include_root target scope product)
    set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
    foreach(layer IN LISTS ARGN)
        set(source ${PROJECT_SOURCE_DIR}/${product}/${layer})
        if(NOT IS_DIRECTORY ${source})
            message(FATAL_ERROR "${target}: no layer ${product}/${layer}")
        endif()
        if(CMAKE_HOST_WIN32)
            vornik_junction(${source} ${root}/${layer})
        else()
            get_filename_component(parent ${root}/${layer} DIRECTORY)
            file(MAKE_DIRECTORY ${parent})
            file(CREATE_LINK ${source} ${root}/${layer} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} ${scope} ${root})
endfunction()

# A junction at `link` to the folder `source`, made once.
function(vornik_junction source link)
    if(IS_DIRECTORY ${link})
        return()
    endif()
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(TO_NATIVE_PATH ${link} native_link)
    file(TO_NATIVE_PATH ${source} native_source)
    execute_process(COMMAND cmd /c mklink /J ${native_link} ${native_source}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endfunction()
