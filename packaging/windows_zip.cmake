# The Windows zip, build/windows/vomek-vyk-paglon-<version>-win64.zip: the programs, the readme,
# the licence and the manual pages, ready to unpack and run.
find_program(GROFF groff REQUIRED)
set(windows_zip ${PROJECT_BINARY_DIR}/vomek-vyk-paglon-${PROJECT_VERSION}-win64.zip)
set(zip_programs vomek vyk vyk-config paglon)
# Where man/ renders the pages, one per program.
set(man_dir ${PROJECT_BINARY_DIR}/man)
set(zip_inputs ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/make_windows_zip.cmake)
foreach(program IN LISTS zip_programs)
  list(APPEND zip_inputs ${man_dir}/${program}.1)
endforeach()
add_custom_command(OUTPUT ${windows_zip}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM_DIR=$<TARGET_FILE_DIR:vomek> -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DMAN_DIR=${man_dir} -DGROFF=${GROFF} -DVERSION=${PROJECT_VERSION}
          -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR} -DZIP=${windows_zip}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/make_windows_zip.cmake
  DEPENDS ${zip_programs} ${zip_inputs}
  COMMENT "Packing vomek-vyk-paglon-${PROJECT_VERSION}-win64.zip")
add_custom_target(windows_package DEPENDS ${windows_zip})
add_dependencies(windows_package man_pages)
