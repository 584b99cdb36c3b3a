# Run after a test program is built: writes OUT, the CTest entries of the program, one
# for each test function and each row of its data (the program's -datatags).
# PROGRAM: the test program; TARGET: its name, the entries' prefix; TOGETHER: functions,
# comma-separated, whose rows run as one entry (quick rows, where a program start for
# each would cost more than the rows).
string(REPLACE "," ";" together "${TOGETHER}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} -datatags
                OUTPUT_VARIABLE listed RESULT_VARIABLE result ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -datatags failed: ${result}")
endif()
string(REPLACE ";" "\\;" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
set(entries "")
set(listed_whole "")
foreach(line IN LISTS listed)
  # "<class> <function>" or "<class> <function> <data tag>"
  if(NOT line MATCHES "^[A-Za-z0-9_]+ ([A-Za-z0-9_]+)( (.*))?$")
    continue()
  endif()
  set(row "${CMAKE_MATCH_1}")
  list(FIND together "${CMAKE_MATCH_1}" whole)
  if(NOT whole EQUAL -1)
    list(FIND listed_whole "${row}" seen)
    if(NOT seen EQUAL -1)
      continue()
    endif()
    list(APPEND listed_whole "${row}")
  elseif(CMAKE_MATCH_3)
    set(row "${CMAKE_MATCH_1}:${CMAKE_MATCH_3}")
  endif()
  string(APPEND entries "add_test([==[${TARGET}.${row}]==] [==[${PROGRAM}]==] [==[${row}]==])\n"
         "set_tests_properties([==[${TARGET}.${row}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)\n")
endforeach()
if(entries STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} -datatags listed no test")
endif()
file(WRITE ${OUT} "${entries}")
