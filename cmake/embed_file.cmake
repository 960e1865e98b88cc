# Turns a small binary file into a C++ source defining `std::string_view <name>` with its
# bytes, at configure time (the file is a configure dependency, so a change regenerates it).
function(quvel_embed_file input output namespace name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  file(WRITE ${output}.new
    "// Generated from ${input}; do not edit.\n"
    "#include <string_view>\n\n"
    "namespace ${namespace} {\n"
    "namespace {\n"
    "constexpr char BYTES[] = {${bytes}};\n"
    "}\n"
    "extern const std::string_view ${name};\n"
    "const std::string_view ${name}(BYTES, ${byte_count});\n"
    "}  // namespace ${namespace}\n")
  file(COPY_FILE ${output}.new ${output} ONLY_IF_DIFFERENT)
  file(REMOVE ${output}.new)
endfunction()
