# Writes OUTPUT, a C++ file with one constant byte table NAME_code per assembled routine
# BINARY_DIR/NAME.bin; NAMES is a comma-separated list. Run with cmake -P.
string(REPLACE "," ";" NAMES "${NAMES}")
set(text "// Generated at build time from vomek/routines/asm/*.asm; edit those instead.\n")
string(APPEND text "#include \"routines/builtin_routines.hxx\"\n")
foreach(name IN LISTS NAMES)
  file(READ ${BINARY_DIR}/${name}.bin hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND text "\nconst uint8_t ${name}_code[ ${size} ] = { ${bytes} };\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
