# Run at install: puts the Qt libraries and plugins the installed helper needs beside it, with
# the windeployqt of the Qt it was built with. Without one the step is skipped with a message,
# and the install stands: Qt's libraries may be on the PATH where the helper runs.
#   WINDEPLOYQT  the tool, or empty
#   PROGRAM      the installed helper
if(WINDEPLOYQT STREQUAL "")
    message(STATUS "No windeployqt beside this Qt's qmake: Qt's libraries and plugins are not "
                   "copied beside ${PROGRAM}")
    return()
endif()
message(STATUS "Deploying Qt beside ${PROGRAM} with ${WINDEPLOYQT}")
execute_process(COMMAND "${WINDEPLOYQT}" "${PROGRAM}" COMMAND_ERROR_IS_FATAL ANY)
