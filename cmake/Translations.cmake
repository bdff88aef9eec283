# Qt's translation tools (Debian's qt6-l10n-tools): lupdate reads the marked texts into the
# .ts files kept in helper/translations, lrelease compiles them to the .qm files the helper loads.
find_program(VORNIK_LUPDATE lupdate HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}"
    /usr/lib/qt6/bin REQUIRED)
find_program(VORNIK_LRELEASE lrelease HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}"
    /usr/lib/qt6/bin REQUIRED)

set(VORNIK_TRANSLATIONS_DIR "${PROJECT_SOURCE_DIR}/helper/translations")
# Every language the helper ships, and the pseudo-language that catches a text too long for
# the window before a real language meets it.
set(VORNIK_LANGUAGES de fr es pt_BR pl ar)
set(VORNIK_SHIPPED_TRANSLATION_FILES)
foreach(language IN LISTS VORNIK_LANGUAGES)
    list(APPEND VORNIK_SHIPPED_TRANSLATION_FILES "${VORNIK_TRANSLATIONS_DIR}/vornik_${language}.ts")
endforeach()
# The pseudo-language is for the tests and the screenshot renderer only; the program ships
# without it.
set(VORNIK_PSEUDO_TRANSLATION_FILE "${VORNIK_TRANSLATIONS_DIR}/vornik_pseudo.ts")
set(VORNIK_TRANSLATION_FILES ${VORNIK_SHIPPED_TRANSLATION_FILES} "${VORNIK_PSEUDO_TRANSLATION_FILE}")
# The files that hold the helper's texts, and how lupdate recognises their mark.
set(VORNIK_TEXT_SOURCES
    "${PROJECT_SOURCE_DIR}/helper/core/session/texts.h"
    "${PROJECT_SOURCE_DIR}/helper/core/session/texts.cpp")
set(VORNIK_LUPDATE_OPTIONS -locations none -tr-function-alias QT_TR_NOOP=VORNIK_TEXT,QT_TR_N_NOOP=VORNIK_TEXT_N)

# Compiles each .ts file into the current binary directory; `out` names the .qm files.
function(vornik_translations out)
    set(qm_files)
    foreach(ts IN LISTS ARGN)
        get_filename_component(name "${ts}" NAME_WE)
        set(qm "${CMAKE_CURRENT_BINARY_DIR}/${name}.qm")
        add_custom_command(OUTPUT "${qm}"
            COMMAND "${VORNIK_LRELEASE}" -silent "${ts}" -qm "${qm}"
            DEPENDS "${ts}" VERBATIM)
        list(APPEND qm_files "${qm}")
    endforeach()
    set(${out} ${qm_files} PARENT_SCOPE)
endfunction()

# `cmake --build --preset ci --target update_translations` brings every .ts file up to date
# with the sources; a translator then fills in what lupdate marked unfinished.
add_custom_target(update_translations
    COMMAND "${VORNIK_LUPDATE}" ${VORNIK_LUPDATE_OPTIONS} ${VORNIK_TEXT_SOURCES}
        -ts ${VORNIK_TRANSLATION_FILES}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" VERBATIM)
