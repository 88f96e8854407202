# Run by CTest: the script writer of another build (QV_WRITER) writes the built-in rule scripts into
# a fresh folder (QV_WORK), and every file must equal the committed one in QV_RULES byte for byte,
# with no file missing or extra. A writer that is not built prints "is not built" (the test's skip
# pattern); `make test` builds it first.
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${QV_WRITER}")
  message("${QV_WRITER} is not built (`make test` builds it)")
  return()
endif()
file(REMOVE_RECURSE "${QV_WORK}")
file(MAKE_DIRECTORY "${QV_WORK}")
execute_process(COMMAND "${QV_WRITER}" "${QV_WORK}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${QV_WRITER} failed (${result}):\n${output}")
endif()

file(GLOB committed RELATIVE "${QV_RULES}" "${QV_RULES}/*")
file(GLOB written RELATIVE "${QV_WORK}" "${QV_WORK}/*")
list(SORT committed)
list(SORT written)
set(missing ${committed})
list(REMOVE_ITEM missing ${written})
set(extra ${written})
list(REMOVE_ITEM extra ${committed})

set(differ "")
foreach(name IN LISTS committed)
  if(name IN_LIST written)
    file(SHA256 "${QV_RULES}/${name}" want)
    file(SHA256 "${QV_WORK}/${name}" got)
    if(NOT want STREQUAL got)
      list(APPEND differ ${name})
    endif()
  endif()
endforeach()
# The start of the first difference, where diff is at hand.
set(first_difference "")
find_program(QV_DIFF diff)
if(differ AND QV_DIFF)
  list(GET differ 0 name)
  execute_process(COMMAND "${QV_DIFF}" -u "${QV_RULES}/${name}" "${QV_WORK}/${name}"
    OUTPUT_VARIABLE diff_output)
  string(REPLACE "\r" "" diff_output "${diff_output}")
  string(SUBSTRING "${diff_output}" 0 1200 diff_output)
  # Indented, so the message keeps the lines as they are.
  string(REPLACE "\n" "\n  " first_difference "  ${diff_output}")
endif()

list(LENGTH committed committed_count)
list(LENGTH differ differ_count)
list(JOIN differ " " differ)
list(JOIN missing " " missing)
list(JOIN extra " " extra)
if(missing OR extra OR differ)
  message(FATAL_ERROR "${QV_WRITER} writes the scripts of ${QV_RULES} differently:\n"
    "  ${differ_count} of ${committed_count} scripts differ: ${differ}\n"
    "  not written: ${missing}\n"
    "  not committed: ${extra}\n"
    "${first_difference}")
endif()
message("${committed_count} scripts written as committed")
