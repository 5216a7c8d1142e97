# The program's translations. The texts in the code are Spanish, the program's
# own; translations/telvarin_<lang>.ts holds each other language (English
# today). Qt's tools from qt6-l10n-tools:
#
#   telvarin_translations (built with the program): lrelease turns each .ts
#       into a .qm in the program's folder + "/translations", where the
#       program finds it in a build tree; `install` puts it in
#       share/telvarin/translations (the Debian package).
#   telvarin_lupdate (by hand, after adding or changing a text): lupdate reads
#       every source under src/ and merges new texts into the .ts files as
#       unfinished entries, dropping texts that are gone. Translate them, then
#       the check `translations.complete` passes again.

include(GNUInstallDirs)

set(TELVARIN_TRANSLATION_LANGUAGES en)

find_program(TELVARIN_LRELEASE NAMES lrelease lrelease-qt6
  HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin REQUIRED)
find_program(TELVARIN_LUPDATE NAMES lupdate lupdate-qt6
  HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin REQUIRED)

# telvarin_add_translations(TARGET program)
# Builds the .qm files beside `program` and installs them.
function(telvarin_add_translations)
  cmake_parse_arguments(T "" "TARGET" "" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/translations)
  set(qm_files)
  set(ts_files)
  foreach(lang IN LISTS TELVARIN_TRANSLATION_LANGUAGES)
    set(ts ${PROJECT_SOURCE_DIR}/translations/telvarin_${lang}.ts)
    set(qm ${out_dir}/telvarin_${lang}.qm)
    add_custom_command(OUTPUT ${qm}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${TELVARIN_LRELEASE} -silent ${ts} -qm ${qm}
      DEPENDS ${ts}
      COMMENT "lrelease telvarin_${lang}.ts")
    list(APPEND qm_files ${qm})
    list(APPEND ts_files ${ts})
  endforeach()
  add_custom_target(telvarin_translations ALL DEPENDS ${qm_files})
  add_dependencies(${T_TARGET} telvarin_translations)
  install(FILES ${qm_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/telvarin/translations)

  add_custom_target(telvarin_lupdate
    COMMAND ${TELVARIN_LUPDATE} -silent -I ${PROJECT_SOURCE_DIR}/src -locations none -no-obsolete -source-language es
            ${PROJECT_SOURCE_DIR}/src -ts ${ts_files}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "lupdate: new and changed texts into translations/*.ts"
    VERBATIM)
endfunction()
