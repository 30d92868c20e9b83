# Formats a man page as man -l shows it and fails on any warning of groff, or when the page comes
# out without its NAME section: cmake -DMAN=... -DPAGE=... -P check_page.cmake
if(NOT MAN)
  message(FATAL_ERROR "man is not installed (scripts/deps.sh installs man-db)")
endif()
set(ENV{MANWIDTH} 80)
set(ENV{LC_ALL} C.UTF-8)
# man-db's sandbox cannot start inside some containers; the page is our own, so none is needed.
set(ENV{MAN_DISABLE_SECCOMP} 1)
execute_process(COMMAND "${MAN}" --warnings=w -l "${PAGE}"
                OUTPUT_VARIABLE shown ERROR_VARIABLE warnings RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man -l ${PAGE} (exit code ${result}):\n${warnings}")
endif()
if(NOT shown MATCHES "\nNAME\n")
  message(FATAL_ERROR "man -l ${PAGE} shows no NAME section:\n${shown}")
endif()
