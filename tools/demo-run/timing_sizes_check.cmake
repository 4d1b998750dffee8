# Writes the timing run in each number of sets of SETS (separated by "|")
# with DEMO (orvane_demo_run) and builds it with MAKE_RUN (orvane-make-run)
# in WORK; fails unless every one builds.
string(REPLACE "|" ";" sets "${SETS}")
file(MAKE_DIRECTORY ${WORK})
foreach(n ${sets})
  execute_process(
    COMMAND ${DEMO} --timing --sets ${n} --program ${PROGRAM}/ --out ${WORK}/timing${n}.txt
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "orvane_demo_run --timing --sets ${n}: exit status ${rc}\n${err}")
  endif()
  execute_process(
    COMMAND ${MAKE_RUN} ${WORK}/timing${n}.txt ${WORK}/timing${n}.MDB --replace
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE ${WORK}/timing${n}.txt ${WORK}/timing${n}.MDB)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the timing run of ${n} sets does not build: exit status ${rc}\n${out}${err}")
  endif()
endforeach()
