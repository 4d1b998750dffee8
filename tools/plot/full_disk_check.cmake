# Runs PROGRAM on RUN for CONDITION into OUTDIR twice: first to write a good
# graph data file (checked against DATA by data_file_check.cmake), then with
# every file it writes limited to no size at all, as on a full disk. The
# second run must fail, name the file and the system's reason, and leave
# the first run's file as it was, with nothing else left in OUTDIR. The
# message names the file by its absolute path, also for a relative OUTDIR.
include(${CMAKE_CURRENT_LIST_DIR}/data_file_check.cmake)
file(READ ${OUTDIR}/${FILE} good HEX)
# The shell ignores the signal of a write past the limit, so the program's
# write fails with its error (EFBIG) instead of the program being ended.
execute_process(
  COMMAND sh -c "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\""
          ${PROGRAM} ${RUN} --condition ${CONDITION} --out ${OUTDIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit status ${rc}, expected 1\nstdout:\n${out}\nstderr:\n${err}")
endif()
string(REPLACE "." "\\." name "${FILE}")
if(NOT err MATCHES "^orvane-plot: Unable to write to /[^\n]*/${name} \\(File too large\\)\n$")
  message(FATAL_ERROR "standard error does not give the file and the reason:\n${err}")
endif()
file(READ ${OUTDIR}/${FILE} after HEX)
if(NOT after STREQUAL good)
  message(FATAL_ERROR "the earlier ${FILE} was changed by the failed write")
endif()
get_filename_component(folder ${OUTDIR} ABSOLUTE)
file(GLOB left RELATIVE ${folder} ${folder}/*)
if(NOT left STREQUAL FILE)
  message(FATAL_ERROR "files left in ${OUTDIR}: ${left}")
endif()
