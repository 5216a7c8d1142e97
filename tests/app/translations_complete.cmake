# Whether the English catalogue covers every text of the program: lupdate
# reads today's sources into a copy of translations/telvarin_en.ts, which
# must then be the file as committed (no text added, changed or dropped
# without the catalogue following) and give lrelease no unfinished entry.
# Run by CTest with -DLUPDATE= -DLRELEASE= -DSOURCE_DIR= -DWORK_DIR=.
set(ts ${SOURCE_DIR}/translations/telvarin_en.ts)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${ts} DESTINATION ${WORK_DIR})
set(copy ${WORK_DIR}/telvarin_en.ts)
execute_process(
  COMMAND ${LUPDATE} -I ${SOURCE_DIR}/src -locations none -no-obsolete -source-language es ${SOURCE_DIR}/src -ts ${copy}
  OUTPUT_VARIABLE lupdate_out ERROR_VARIABLE lupdate_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lupdate failed:\n${lupdate_out}")
endif()
execute_process(COMMAND ${LRELEASE} ${copy} -qm ${WORK_DIR}/telvarin_en.qm
  OUTPUT_VARIABLE lrelease_out ERROR_VARIABLE lrelease_out RESULT_VARIABLE rc)
message(STATUS "${lupdate_out}${lrelease_out}")
if(NOT rc EQUAL 0 OR NOT lrelease_out MATCHES " 0 unfinished\\)" OR lrelease_out MATCHES "untranslated")
  message(FATAL_ERROR "texts without an English translation: run `cmake --build build/release --target "
                      "telvarin_lupdate`, then translate the unfinished entries of translations/telvarin_en.ts")
endif()
file(READ ${ts} committed)
file(READ ${copy} updated)
if(NOT committed STREQUAL updated)
  message(FATAL_ERROR "translations/telvarin_en.ts is not what lupdate makes of today's sources: run "
                      "`cmake --build build/release --target telvarin_lupdate` and commit the result")
endif()
