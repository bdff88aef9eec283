# Fails when lupdate, run over the sources into copies of the .ts files, finds a text that no
# translation has yet (unfinished) or one that the sources no longer hold (vanished/obsolete).
# Arguments: LUPDATE, SOURCES, TS_FILES (lists), OPTIONS, WORK (a scratch directory).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(copies)
foreach(ts IN LISTS TS_FILES)
    get_filename_component(name "${ts}" NAME)
    configure_file("${ts}" "${WORK}/${name}" COPYONLY)
    list(APPEND copies "${WORK}/${name}")
endforeach()
execute_process(
    COMMAND "${LUPDATE}" ${OPTIONS} ${SOURCES} -ts ${copies}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed:\n${output}${errors}")
endif()
set(problems "")
foreach(copy IN LISTS copies)
    file(STRINGS "${copy}" lines)
    set(source "")
    foreach(line IN LISTS lines)
        if(line MATCHES "<source>(.*)</source>")
            set(source "${CMAKE_MATCH_1}")
        elseif(line MATCHES "type=\"(unfinished|vanished|obsolete)\"")
            get_filename_component(name "${copy}" NAME)
            string(APPEND problems "${name}: ${CMAKE_MATCH_1}: ${source}\n")
        endif()
    endforeach()
endforeach()
if(problems)
    message(FATAL_ERROR "Translations are not up to date (run the update_translations target, "
        "then translate):\n${problems}")
endif()
