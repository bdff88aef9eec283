# Every target is given an include root of its own in the build tree, holding only the source
# folders it owns, so that "folder/file.h" resolves only through the targets it links: the core
# cannot reach the adapters, the window or the tests by accident.
#
#   vornik_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>...)
#
# A folder is linked whole; "<folder>/*.h" links only the headers directly in it, for the
# interfaces in platform/ beside the adapters' subfolders.
#
# Windows lets a program make symbolic links only in developer mode or as an administrator.
# There every folder is linked whole as a junction, which needs neither: "<folder>/*.h" then
# shows the subfolders too, so the layering is kept by the builds on other systems.
function(vornik_include_root target scope)
    set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
    foreach(entry IN LISTS ARGN)
        if(CMAKE_HOST_WIN32)
            string(REGEX REPLACE "/\\*\\.h$" "" folder "${entry}")
            vornik_junction(${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder})
        elseif(entry MATCHES "^(.*)/\\*\\.h$")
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
