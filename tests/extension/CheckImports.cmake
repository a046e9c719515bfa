cmake_minimum_required(VERSION 3.25)
# Fails unless LIBRARY imports from Windows system DLLs only and exports the
# four COM entry points by their plain names.
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE Headers RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()

set(System advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll
           user32.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" Imports "${Headers}")
if(NOT Imports)
  message(FATAL_ERROR "no import table found in ${LIBRARY}")
endif()
foreach(Line IN LISTS Imports)
  string(REPLACE "DLL Name: " "" Name "${Line}")
  string(STRIP "${Name}" Name)
  string(TOLOWER "${Name}" Name)
  if(NOT Name IN_LIST System AND NOT Name MATCHES "^api-ms-win-")
    message(FATAL_ERROR "${LIBRARY} imports ${Name}, which is no Windows system DLL")
  endif()
  message(STATUS "imports ${Name}")
endforeach()

foreach(Export DllGetClassObject DllCanUnloadNow DllRegisterServer DllUnregisterServer)
  if(NOT Headers MATCHES "[ \t]${Export}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${Export}")
  endif()
endforeach()
