cmake_minimum_required(VERSION 3.25)
# Fails when an object listed in OBJECTS_FILE holds the C++ runtime's pool of
# atomic waiters: std::latch, std::barrier, std::counting_semaphore,
# std::stop_token and std::atomic's wait and notify all use it. Without a
# futex on this target its wait can miss its wake-up and sleep for good.
# A probe compiled here with CXX first shows that the runtime still names the
# pool so; a runtime that no longer does fails the check, to be looked at again.
set(Mark "__waiter_pool_base")

function(objects_with_mark Out)
  execute_process(COMMAND ${NM} -A ${ARGN} OUTPUT_VARIABLE Symbols RESULT_VARIABLE Status)
  if(NOT Status EQUAL 0)
    message(FATAL_ERROR "nm could not read the objects")
  endif()
  string(REGEX MATCHALL "[^\n]*${Mark}[^\n]*" Lines "${Symbols}")
  set(Files)
  foreach(Line IN LISTS Lines)
    string(REGEX REPLACE ":.*" "" File "${Line}")
    list(APPEND Files ${File})
  endforeach()
  list(REMOVE_DUPLICATES Files)
  set(${Out} ${Files} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/probe.cpp "#include <latch>\nvoid Wait(std::latch& L) { L.wait(); }\n")
execute_process(COMMAND ${CXX} -std=c++20 -O2 -c ${WORK_DIR}/probe.cpp -o ${WORK_DIR}/probe.obj
                RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "the probe does not compile")
endif()
objects_with_mark(Probe ${WORK_DIR}/probe.obj)
if(NOT Probe)
  message(FATAL_ERROR "a wait on a latch no longer leaves ${Mark} in its object")
endif()

file(STRINGS ${OBJECTS_FILE} Objects)
list(LENGTH Objects Count)
if(Count EQUAL 0)
  message(FATAL_ERROR "no objects listed in ${OBJECTS_FILE}")
endif()
objects_with_mark(Waiting ${Objects})
if(Waiting)
  list(JOIN Waiting "\n  " Found)
  message(FATAL_ERROR "these objects wait on atomics (std::latch, std::barrier, "
                      "std::counting_semaphore, std::stop_token or std::atomic wait):\n  ${Found}")
endif()
message(STATUS "${Count} objects, none waits on atomics")
