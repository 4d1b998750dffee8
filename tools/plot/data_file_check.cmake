# Runs PROGRAM on RUN for CONDITION into OUTDIR and fails unless the graph
# data file it names by the condition's number matches DATA (a regular
# expression).
file(REMOVE_RECURSE ${OUTDIR})
execute_process(COMMAND ${PROGRAM} ${RUN} --condition ${CONDITION} --out ${OUTDIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
file(READ ${OUTDIR}/${FILE} data)
if(NOT data MATCHES "${DATA}")
  message(FATAL_ERROR "${FILE} does not match ${DATA}:\n${data}")
endif()
