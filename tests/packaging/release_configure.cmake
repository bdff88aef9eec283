# Configures a helper-only release build in a scratch directory with the test and benchmark
# libraries and Qt HttpServer hidden: the configure fails if the build still asks for them.
# Usage: cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -DGENERATOR=... -P release_configure.cmake
file(REMOVE_RECURSE "${SCRATCH_DIR}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}" -G "${GENERATOR}"
            -DCMAKE_BUILD_TYPE=Release
            -DVORNIK_TESTS=OFF
            -DVORNIK_DEV_TOOLS=OFF
            -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
            -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
            -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON
            -DCMAKE_DISABLE_FIND_PACKAGE_Qt6HttpServer=ON
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
)
file(REMOVE_RECURSE "${SCRATCH_DIR}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the helper-only release configure failed:\n${output}")
endif()
