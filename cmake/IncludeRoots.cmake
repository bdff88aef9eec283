# Every target is given an include root of its own in the build tree, holding only the source
# folders it owns, so that "folder/file.h" resolves only through the targets it links: the core
# cannot reach the adapters, the window or the tests by accident.
#
#   vornik_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>...)
#
# A folder is linked whole; "<folder>/*.h" links only the headers directly in it, for the
# interfaces in platform/ beside the adapters' subfolders.
function(vornik_include_root target scope)
    set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
    foreach(entry IN LISTS ARGN)
        if(entry MATCHES "^(.*)/\\*\\.h$")
            set(folder ${CMAKE_MATCH_1})
            file(MAKE_DIRECTORY ${root}/${folder})
            file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
            foreach(header IN LISTS headers)
                get_filename_component(name ${header} NAME)
                file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
            endforeach()
        else()
            get_filename_component(parent ${root}/${entry} DIRECTORY)
            file(MAKE_DIRECTORY ${parent})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${entry} ${root}/${entry} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} ${scope} ${root})
endfunction()
