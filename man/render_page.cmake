# Renders one scdoc source into a man page: cmake -DSCDOC=... -DSOURCE=... -DPAGE=... -P render_page.cmake
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${SOURCE}" OUTPUT_FILE "${PAGE}" ERROR_VARIABLE problems RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${PAGE}")
  message(FATAL_ERROR "scdoc could not render ${SOURCE}:\n${problems}")
endif()
