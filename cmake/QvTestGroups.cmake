# Run by CTest when it starts (see qv_discover_tests): lists the tests of one GoogleTest program
# and adds one CTest test per group of up to QV_GROUP_SIZE tests of one suite, run in one process
# with --gtest_filter. Expects QV_PROGRAM, QV_TARGET, QV_WORKING_DIRECTORY, QV_ENVIRONMENT,
# QV_GROUP_SIZE, QV_COST (CTest's starting order when it has no timings of an earlier run) and
# QV_POOLED: when true, each group also runs as "<target>:pooled:<group>" with the objects taken
# from their pools (QV_POOL_OBJECTS=1, base/SlotPool.h), labelled "pooled".
if(NOT EXISTS "${QV_PROGRAM}")
  add_test("${QV_TARGET}_NOT_BUILT" "${QV_PROGRAM}")
  return()
endif()
# The list is kept beside the program until the program changes.
set(list_file "${QV_PROGRAM}.tests")
if(EXISTS "${list_file}" AND NOT "${QV_PROGRAM}" IS_NEWER_THAN "${list_file}")
  file(READ "${list_file}" output)
else()
  execute_process(COMMAND "${QV_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${QV_WORKING_DIRECTORY}"
    TIMEOUT 120
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${QV_PROGRAM} failed (${result}):\n${output}\n${error}")
  endif()
  file(WRITE "${list_file}" "${output}")
endif()

set(suite "")
set(members "")
set(group 0)
# Adds the tests gathered in members as one CTest test.
macro(qv_flush_group)
  if(members)
    math(EXPR group "${group} + 1")
    list(TRANSFORM members PREPEND "${suite}")
    list(JOIN members ":" filter)
    list(LENGTH members count)
    add_test("${QV_TARGET}:${suite}${group}" "${QV_PROGRAM}" "--gtest_filter=${filter}")
    set_tests_properties("${QV_TARGET}:${suite}${group}" PROPERTIES
      WORKING_DIRECTORY "${QV_WORKING_DIRECTORY}"
      ENVIRONMENT "${QV_ENVIRONMENT}"
      COST "${QV_COST}")
    if(QV_POOLED)
      add_test("${QV_TARGET}:pooled:${suite}${group}" "${QV_PROGRAM}" "--gtest_filter=${filter}")
      set_tests_properties("${QV_TARGET}:pooled:${suite}${group}" PROPERTIES
        WORKING_DIRECTORY "${QV_WORKING_DIRECTORY}"
        ENVIRONMENT "${QV_ENVIRONMENT};QV_POOL_OBJECTS=1"
        LABELS "pooled"
        COST "${QV_COST}")
    endif()
    set(members "")
  endif()
endmacro()

string(REPLACE "\n" ";" lines "${output}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^  ([^ ]+)$")
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "^DISABLED_" OR suite MATCHES "^(.*/)?DISABLED_")
      continue()
    endif()
    list(APPEND members "${name}")
    list(LENGTH members count)
    if(count EQUAL QV_GROUP_SIZE)
      qv_flush_group()
    endif()
  elseif(line MATCHES "^([^ ]+\\.)$")
    qv_flush_group()
    set(suite "${CMAKE_MATCH_1}")
    set(group 0)
  endif()
endforeach()
qv_flush_group()
