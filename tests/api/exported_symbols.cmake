# Fails unless LIBRARY exports the 109 calls of the module definition file CALLS, and nothing else.

file(STRINGS ${CALLS} expected REGEX "^ +Ko")
list(TRANSFORM expected REPLACE "^ +([A-Za-z]+) .*" "\\1")
list(LENGTH expected count)
if(NOT count EQUAL 109)
  message(FATAL_ERROR "${CALLS} names ${count} calls")
endif()

execute_process(COMMAND ${NM} --dynamic --defined-only --format=just-symbols ${LIBRARY}
                OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" exported "${symbols}")

set(missing ${expected})
list(REMOVE_ITEM missing ${exported})
list(REMOVE_ITEM exported ${expected})
if(missing OR exported)
  message(FATAL_ERROR "Not exported: ${missing}\nExported, but no call: ${exported}")
endif()
