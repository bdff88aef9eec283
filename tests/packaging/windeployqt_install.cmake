# Installs a program the way the Windows build installs the helper: once against a Qt with
# windeployqt beside its qmake, which must run on the installed program, and once against a Qt
# without, where the install must say so and still succeed.
# Usage: cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -DGENERATOR=... -P windeployqt_install.cmake
file(REMOVE_RECURSE "${SCRATCH_DIR}")

function(install_against qt_bin result_var output_var)
    set(build ${SCRATCH_DIR}/build)
    file(REMOVE_RECURSE ${build})
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/packaging/windeployqt" -B "${build}"
                -G "${GENERATOR}" -DVORNIK_SOURCE_DIR=${SOURCE_DIR} -DQT_BIN=${qt_bin}
        RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT configured EQUAL 0)
        message(FATAL_ERROR "the check's project does not configure:\n${output}")
    endif()
    execute_process(
        COMMAND "${CMAKE_COMMAND}" --install "${build}" --prefix "${SCRATCH_DIR}/prefix"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${result_var} ${result} PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# windeployqt as a script that notes what it was given.
set(with ${SCRATCH_DIR}/qt-with/bin)
file(MAKE_DIRECTORY ${with})
file(WRITE ${with}/windeployqt "#!/bin/sh\necho \"$@\" >> '${SCRATCH_DIR}/deployed'\n")
file(CHMOD ${with}/windeployqt PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
install_against(${with} result output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the install with windeployqt failed:\n${output}")
endif()
file(READ ${SCRATCH_DIR}/deployed deployed)
if(NOT deployed STREQUAL "${SCRATCH_DIR}/prefix/bin/helper.exe\n")
    message(FATAL_ERROR "windeployqt was not run once on the installed program: ${deployed}")
endif()

# A windeployqt elsewhere, on the PATH, belongs to some other Qt and is not used.
set(without ${SCRATCH_DIR}/qt-without/bin)
file(MAKE_DIRECTORY ${without})
file(REMOVE ${SCRATCH_DIR}/deployed)
set(ENV{PATH} "${with}:$ENV{PATH}")
install_against(${without} result output)
if(NOT result EQUAL 0 OR NOT output MATCHES "No windeployqt beside this Qt's qmake")
    message(FATAL_ERROR "the install without windeployqt did not skip it:\n${output}")
endif()
if(EXISTS ${SCRATCH_DIR}/deployed OR NOT EXISTS ${SCRATCH_DIR}/prefix/bin/helper.exe)
    message(FATAL_ERROR "without windeployqt, the program alone is installed:\n${output}")
endif()
file(REMOVE_RECURSE "${SCRATCH_DIR}")
