# The snapshot tool with a wrong password on the built-in demo server: it must end with status 1,
# say why on the console, and write no picture.
#   cmake -DSNAPSHOT=path/to/tilvara-snapshot -DWORK_DIR=dir -P snapshot_sign_in_failure.cmake
if(NOT SNAPSHOT OR NOT WORK_DIR)
  message(FATAL_ERROR "SNAPSHOT and WORK_DIR are required")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(picture "${WORK_DIR}/login.png")
# The time-out only keeps a tool that never returns from holding the suite.
execute_process(
  COMMAND "${SNAPSHOT}" /login --demo --sign-in 0790000001:not-the-password --out "${picture}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 300)
message("${out}${err}")
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "expected exit status 1, got '${status}'")
endif()
if(NOT err MATCHES "sign-in failed: ")
  message(FATAL_ERROR "the reason was not printed")
endif()
if(EXISTS "${picture}")
  message(FATAL_ERROR "a picture was written although the sign-in failed")
endif()
