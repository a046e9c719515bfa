cmake_minimum_required(VERSION 3.25)
# Fails when an object listed in OBJECTS_FILE holds the C++ runtime's pool of
# atomic waiters: std::latch, std::barrier, std::counting_semaphore,
# std::stop_token and std::atomic's wait and notify all use it. Without a
# futex on this target its wait can miss its wake-up and sleep for good.
# The runtime of CXX must still name the pool so: one that no longer does
# fails the check, to be looked at again.
set(Mark "__waiter_pool_base")

execute_process(COMMAND ${CXX} -print-file-name=include/c++/bits/atomic_wait.h
                OUTPUT_VARIABLE Header OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS "${Header}")
  message(FATAL_ERROR "the C++ runtime of ${CXX} has no bits/atomic_wait.h")
endif()
file(STRINGS ${Header} Pool REGEX "struct ${Mark}$")
if(NOT Pool)
  message(FATAL_ERROR "${Header} no longer defines ${Mark}")
endif()

file(STRINGS ${OBJECTS_FILE} Objects)
list(LENGTH Objects Count)
if(Count EQUAL 0)
  message(FATAL_ERROR "no objects listed in ${OBJECTS_FILE}")
endif()
execute_process(COMMAND ${NM} -A ${Objects} OUTPUT_VARIABLE Symbols RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "nm could not read the objects")
endif()
string(REGEX MATCHALL "[^\n]*${Mark}[^\n]*" Lines "${Symbols}")
set(Waiting)
foreach(Line IN LISTS Lines)
  string(REGEX REPLACE ":.*" "" File "${Line}")
  list(APPEND Waiting ${File})
endforeach()
if(Waiting)
  list(REMOVE_DUPLICATES Waiting)
  list(JOIN Waiting "\n  " Found)
  message(FATAL_ERROR "these objects wait on atomics (std::latch, std::barrier, "
                      "std::counting_semaphore, std::stop_token or std::atomic wait):\n  ${Found}")
endif()
message(STATUS "${Count} objects, none waits on atomics")
