# Fails when a C++ file of the project deviates from the committed .clang-format.
# Run as: cmake -DROOT=... -DCLANG_FORMAT=... -P check_format.cmake
file(GLOB_RECURSE files "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp"
     "${ROOT}/tools/*.h" "${ROOT}/tools/*.cpp" "${ROOT}/devserver/*.h" "${ROOT}/devserver/*.cpp"
     "${ROOT}/bench/*.h" "${ROOT}/bench/*.cpp")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${files}
                WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error:[^\n]*" lines "${errors}")
  set(shown "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error:.*" "" file "${line}")
    list(APPEND shown "${file}")
  endforeach()
  list(REMOVE_DUPLICATES shown)
  string(REPLACE ";" "\n  " shown "${shown}")
  message(FATAL_ERROR "Not formatted (run clang-format -i on them):\n  ${shown}")
endif()
message(STATUS "format: ok")
