# Runs PROGRAM with ARGS (separated by "|") and standard input from INPUT
# when given, or from the output of the command FEED (its words separated
# by "|"), and fails unless its exit status is RC and its standard output
# and standard error match OUT and ERR (regular expressions, when given);
# standard error must not match NOT_ERR. With OUTPUT_FILE standard output
# goes to that file (/dev/full: a full disk) instead of being matched.
string(REPLACE "|" ";" args "${ARGS}")
set(input)
if(INPUT)
  set(input INPUT_FILE ${INPUT})
endif()
set(feed)
if(FEED)
  string(REPLACE "|" ";" feed "${FEED}")
  set(feed COMMAND ${feed})
endif()
set(output OUTPUT_VARIABLE out)
if(OUTPUT_FILE)
  set(output OUTPUT_FILE ${OUTPUT_FILE})
  set(out)
endif()
execute_process(${feed} COMMAND ${PROGRAM} ${args} ${input}
  RESULT_VARIABLE rc ${output} ERROR_VARIABLE err)
if(NOT rc STREQUAL RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${RC}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED OUT AND NOT out MATCHES "${OUT}")
  message(FATAL_ERROR "standard output does not match ${OUT}:\n${out}")
endif()
if(DEFINED ERR AND NOT err MATCHES "${ERR}")
  message(FATAL_ERROR "standard error does not match ${ERR}:\n${err}")
endif()
if(DEFINED NOT_ERR AND err MATCHES "${NOT_ERR}")
  message(FATAL_ERROR "standard error matches ${NOT_ERR}:\n${err}")
endif()
