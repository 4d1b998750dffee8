# Builds DESCRIPTION into OUTDIR/OUTPUT with every file the build writes
# limited to LIMIT blocks of 1024 bytes, as on a full disk: the build must
# fail naming the output it was asked for (never a temporary file of its
# own) and the system's reason, and leave nothing in OUTDIR.
file(REMOVE_RECURSE ${OUTDIR})
file(MAKE_DIRECTORY ${OUTDIR})
# The shell ignores the signal of a write past the limit, so the program's
# write fails with its error (EFBIG) instead of the program being ended.
execute_process(
  COMMAND sh -c "trap '' XFSZ; ulimit -f ${LIMIT}; exec \"$0\" \"$@\""
          ${PROGRAM} ${DESCRIPTION} ${OUTDIR}/${OUTPUT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit status ${rc}, expected 1\nstdout:\n${out}\nstderr:\n${err}")
endif()
# One line, headed by the output; every path in it is the output's.
string(REPLACE "${OUTDIR}/${OUTPUT}: " "" others "${err}")
string(FIND "${err}" "${OUTDIR}/${OUTPUT}: " head)
if(NOT head EQUAL 0 OR others MATCHES "${OUTDIR}" OR NOT err MATCHES "^[^\n]* error[^\n]*\n$")
  message(FATAL_ERROR "standard error does not name the output alone:\n${err}")
endif()
file(GLOB left RELATIVE ${OUTDIR} ${OUTDIR}/* ${OUTDIR}/.*)
if(left)
  message(FATAL_ERROR "files left in ${OUTDIR}: ${left}")
endif()
message(STATUS "${err}")
