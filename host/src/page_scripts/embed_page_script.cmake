# Writes a C++ source file that defines one page script's text as a raw string literal.
# Arguments: INPUT (the script), OUTPUT (the source file), NAME (the variable in
# dayloom::host::page_script_texts that holds the text).

file(READ "${INPUT}" text)
# A raw string ends at the first `)JS"`; a script holding that would end it early.
string(FIND "${text}" ")JS\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds )JS\", which would end the raw string that embeds it")
endif()
cmake_path(GET INPUT FILENAME script)
file(WRITE "${OUTPUT}"
  "// Generated from page_scripts/${script} by embed_page_script.cmake; edit the script.\n"
  "#include \"page_script_texts.hpp\"\n\n"
  "namespace dayloom::host::page_script_texts {\n\n"
  "const std::string_view ${NAME} = R\"JS(${text})JS\";\n\n"
  "}  // namespace dayloom::host::page_script_texts\n")
