# Run by the build: writes OUT, a C++ file that holds the bytes of each file
# in FILES, so the check carries the examples in itself.
set(entries "")
foreach(file ${FILES})
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  get_filename_component(name ${file} NAME)
  string(APPEND entries "    {\"${name}\", {\"${escaped}\", ${size}}},\n")
endforeach()
file(WRITE ${OUT}
  "// Made by embed_examples.cmake from the examples: do not edit.\n"
  "#include \"check/examples.h\"\n\n"
  "namespace ternok::check {\n\n"
  "const std::vector<Example>& Examples() {\n"
  "    static const std::vector<Example> examples = {\n${entries}    };\n"
  "    return examples;\n"
  "}\n\n"
  "} // namespace ternok::check\n")
