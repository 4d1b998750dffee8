# Writes the timing run in each size of SIZES (separated by "|"; a size is
# a number of sets, or sets/standards/points) with DEMO (orvane_demo_run)
# and builds it with MAKE_RUN (orvane-make-run) in WORK; fails unless every
# one builds, which holds every date and beam current the generator writes
# to the checks of the writer.
string(REPLACE "|" ";" sizes "${SIZES}")
file(MAKE_DIRECTORY ${WORK})
foreach(size ${sizes})
  string(REPLACE "/" ";" parts "${size}")
  list(LENGTH parts count)
  list(GET parts 0 sets)
  set(options --sets ${sets})
  if(count EQUAL 3)
    list(GET parts 1 standards)
    list(GET parts 2 points)
    list(APPEND options --standards ${standards} --points ${points})
  endif()
  string(REPLACE "/" "-" name "${size}")
  execute_process(
    COMMAND ${DEMO} --timing ${options} --program ${PROGRAM}/ --out ${WORK}/timing${name}.txt
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "orvane_demo_run --timing ${options}: exit status ${rc}\n${err}")
  endif()
  execute_process(
    COMMAND ${MAKE_RUN} ${WORK}/timing${name}.txt ${WORK}/timing${name}.MDB --replace
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE ${WORK}/timing${name}.txt ${WORK}/timing${name}.MDB)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the timing run ${options} does not build: exit status ${rc}\n${out}${err}")
  endif()
endforeach()
