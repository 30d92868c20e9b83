# Makes the Windows zip from the built programs and the rendered man pages:
#   cmake -DPROGRAM_DIR=... -DSOURCE_DIR=... -DMAN_DIR=... -DGROFF=... -DVERSION=...
#         -DWORK_DIR=... -DZIP=... -P make_windows_zip.cmake
# The zip holds one folder, so that unpacking it puts nothing loose beside what is there: the
# four programs (they need only what Windows has), README.txt and LICENSE.txt, and the manual
# pages as plain text in doc\. Text files have CR LF line ends and are UTF-8, which every
# Notepad opens; Markdown reads well as plain text, and a .txt opens with a double click.
set(programs vomek vyk vyk-config paglon)
set(top vomek-vyk-paglon-${VERSION}-win64)
set(stage ${WORK_DIR}/${top})
file(REMOVE_RECURSE ${stage})
file(REMOVE ${ZIP})
file(MAKE_DIRECTORY ${stage}/doc)

foreach(program IN LISTS programs)
  if(NOT EXISTS ${PROGRAM_DIR}/${program}.exe)
    message(FATAL_ERROR "${PROGRAM_DIR}/${program}.exe is not built")
  endif()
  file(COPY ${PROGRAM_DIR}/${program}.exe DESTINATION ${stage})
endforeach()

function(write_with_crlf text_variable target)
  string(REPLACE "\n" "\r\n" text "${${text_variable}}")
  file(WRITE ${target} "${text}")
endfunction()

file(READ ${SOURCE_DIR}/README.md readme)
write_with_crlf(readme ${stage}/README.txt)
file(READ ${SOURCE_DIR}/LICENSE licence)
write_with_crlf(licence ${stage}/LICENSE.txt)

# As man shows a page on a terminal 80 columns wide, without its bold and underlining and
# without hyphenation, which would put Unicode hyphens into words and options.
foreach(program IN LISTS programs)
  execute_process(COMMAND ${GROFF} -K utf-8 -man -Tutf8 -P-cbou -rHY=0 -ww
                  INPUT_FILE ${MAN_DIR}/${program}.1
                  OUTPUT_VARIABLE page ERROR_VARIABLE warnings RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff could not render ${MAN_DIR}/${program}.1 (exit code ${result}):\n${warnings}")
  endif()
  write_with_crlf(page ${stage}/doc/${program}.txt)
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${top}
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${ZIP})
  message(FATAL_ERROR "could not write ${ZIP}")
endif()
