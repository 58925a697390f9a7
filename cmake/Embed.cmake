# Turns one file into a C++ source holding its bytes, run at build time:
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=Name -DKIND=blob|text -P Embed.cmake
# blob: `const EmbeddedBlob Name` (pointer and byte count, no terminator).
# text: `const char Name[]`, NUL-terminated; the file must hold no NUL byte.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Break the list every 32 bytes so compiler messages stay readable.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")

if(KIND STREQUAL "blob")
  set(body "namespace {\nconst unsigned char bytes[${size}] = {\n${bytes}\n};\n}\n\nconst EmbeddedBlob ${SYMBOL}{bytes, sizeof bytes};\n")
elseif(KIND STREQUAL "text")
  set(body "extern const char ${SYMBOL}[${size} + 1] = {\n${bytes}\n0};\n")
else()
  message(FATAL_ERROR "Embed.cmake: KIND must be blob or text, not '${KIND}'")
endif()

file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT} at build time; do not edit.\n#include \"Assets.h\"\n\n${body}")
# Rewritten only when the bytes change, so that nothing is recompiled for an
# unchanged asset.
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}" RESULT_VARIABLE copied)
if(NOT copied EQUAL 0)
  message(FATAL_ERROR "Embed.cmake: could not write ${OUTPUT}")
endif()
file(REMOVE "${OUTPUT}.tmp")
