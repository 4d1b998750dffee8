# Runs PROGRAM --all on RUN into OUTDIR where the graph data file of
# condition 3 cannot be written (003.DAT is a folder): that condition's line
# ends there, with its newline, and the message names the file; every other
# condition is still plotted and its file written, and the exit status is 1.
file(REMOVE_RECURSE ${OUTDIR})
file(MAKE_DIRECTORY ${OUTDIR}/003.DAT)
execute_process(COMMAND ${PROGRAM} ${RUN} --all --out ${OUTDIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit status ${rc}, expected 1\nstdout:\n${out}\nstderr:\n${err}")
endif()
string(REPEAT "[0-9]+  [^\n]*  points [^\n]*\n" 7 _rest)
if(NOT out MATCHES "^1  Mg ka 5 TAP 15  points 36  [^\n]*\n2  [^\n]*points[^\n]*\n3  Si ka 1 TAP 15\n4  Ti ka 3 PET 15  points [^\n]*\n${_rest}$")
  message(FATAL_ERROR "standard output does not hold one line per condition:\n${out}")
endif()
if(NOT err MATCHES "^orvane-plot: Unable to write /[^\n]*/003\\.DAT \\(it is a folder\\)\n$")
  message(FATAL_ERROR "standard error does not name the file:\n${err}")
endif()
foreach(k 001 002 004 005 006 007 008 009 010 011)
  if(NOT EXISTS ${OUTDIR}/${k}.DAT OR IS_DIRECTORY ${OUTDIR}/${k}.DAT)
    message(FATAL_ERROR "${k}.DAT was not written")
  endif()
endforeach()
file(GLOB left ${OUTDIR}/*.DAT.*)
if(left)
  message(FATAL_ERROR "temporary files left: ${left}")
endif()
