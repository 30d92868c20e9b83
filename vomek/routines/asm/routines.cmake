# The built-in 8086 routines: their NASM source is assembled at build time and turned into the
# byte tables that start-up copies into the machine code segment.
find_program(NASM nasm REQUIRED)

set(routine_dir ${CMAKE_CURRENT_LIST_DIR})
set(routine_names int16_0 int21_1 int21_8 int21_a int21_3f console_break)
set(routine_binaries)
foreach(name IN LISTS routine_names)
  set(bin ${CMAKE_CURRENT_BINARY_DIR}/routines/${name}.bin)
  add_custom_command(OUTPUT ${bin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/routines
    COMMAND ${NASM} -f bin -w+all -w+error -I${routine_dir}/ -o ${bin} ${routine_dir}/${name}.asm
    DEPENDS ${routine_dir}/${name}.asm ${routine_dir}/host_trap.inc
    COMMENT "nasm built-in routine ${name}"
    VERBATIM)
  list(APPEND routine_binaries ${bin})
endforeach()

set(routine_tables ${CMAKE_CURRENT_BINARY_DIR}/routines/builtin_routine_code.cxx)
string(REPLACE ";" "," routine_name_list "${routine_names}")
add_custom_command(OUTPUT ${routine_tables}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${routine_tables} -DNAMES=${routine_name_list}
          -DBINARY_DIR=${CMAKE_CURRENT_BINARY_DIR}/routines -P ${routine_dir}/binary_to_table.cmake
  DEPENDS ${routine_binaries} ${routine_dir}/binary_to_table.cmake
  COMMENT "byte tables of the built-in routines"
  VERBATIM)
target_sources(vomek_core PRIVATE ${routine_tables})
