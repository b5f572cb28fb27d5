# Packs the files under editor/ into the program: an assembler file pulls in their bytes with .incbin,
# a C++ table names them. Tests beside the page files (*.test.js, *.test.mjs) are not packed.
# Page files made at build time are packed beside them from ${CMAKE_BINARY_DIR}/generated/: the frame's
# utility-class style sheet (cmake/utilities_css.mjs, run with Node over the page's files and the pinned
# utility-class engine from node_modules/), and the inspector's form with its generated tags expanded
# (cmake/expand_fragments.mjs).
# The start page, under the key "", is editor/shell/index.html with the page's scripts put inside it
# (cmake/start_page.mjs): one request at start-up instead of one per script, and the markup fragments inside
# their marks (the inspector's form as expanded above). The scripts start-up does not
# use go into editor/shell/later-scripts.json, made by the same step, and the hashes of every script the
# page runs inline into editor/shell/script-hashes.txt (the host's content policy for the page).
file(GLOB_RECURSE _page_files CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/editor/*")
list(FILTER _page_files EXCLUDE REGEX "\\.test\\.m?js$|(^|/)\\.")

find_program(QUORLIN_NODE node REQUIRED)
set(_generated_dir "${CMAKE_BINARY_DIR}/generated")
set(_utilities_key "editor/shell/utilities.css")
set(_utilities_css "${_generated_dir}/${_utilities_key}")
set(_engine "${PROJECT_SOURCE_DIR}/node_modules/tailwindcss-cdn/3.4.10/tailwindcss.js")
# The page's markup and scripts: what the utility-class sheet and the expanded form are made from.
set(_page_sources ${_page_files})
list(FILTER _page_sources INCLUDE REGEX "\\.(html|js)$")
list(TRANSFORM _page_sources PREPEND "${PROJECT_SOURCE_DIR}/")
add_custom_command(
  OUTPUT "${_utilities_css}"
  COMMAND "${QUORLIN_NODE}" "${PROJECT_SOURCE_DIR}/cmake/utilities_css.mjs" "${PROJECT_SOURCE_DIR}" "${_engine}" "${_utilities_css}"
  DEPENDS "${PROJECT_SOURCE_DIR}/cmake/utilities_css.mjs" "${PROJECT_SOURCE_DIR}/package-lock.json" ${_page_sources}
  COMMENT "Making the editor frame's utility-class style sheet"
  VERBATIM)
add_custom_target(quorlin_page_styles DEPENDS "${_utilities_css}")
if(_utilities_key IN_LIST _page_files)
  message(FATAL_ERROR "${_utilities_key} is made at build time: remove it from editor/")
endif()
list(APPEND _page_files "${_utilities_key}")

set(_form_key "editor/inspector/form.html")
set(_form_html "${_generated_dir}/${_form_key}")
add_custom_command(
  OUTPUT "${_form_html}"
  COMMAND "${QUORLIN_NODE}" "${PROJECT_SOURCE_DIR}/cmake/expand_fragments.mjs" "${PROJECT_SOURCE_DIR}" "${_form_key}" "${_form_html}"
  DEPENDS "${PROJECT_SOURCE_DIR}/cmake/expand_fragments.mjs" ${_page_sources}
  COMMENT "Expanding the inspector form's generated markup"
  VERBATIM)
add_custom_target(quorlin_page_fragments DEPENDS "${_form_html}")

set(_later_key "editor/shell/later-scripts.json")
set(_later_scripts "${_generated_dir}/${_later_key}")
if(_later_key IN_LIST _page_files)
  message(FATAL_ERROR "${_later_key} is made at build time: remove it from editor/")
endif()

set(_hashes_key "editor/shell/script-hashes.txt")
set(_script_hashes "${_generated_dir}/${_hashes_key}")
if(_hashes_key IN_LIST _page_files)
  message(FATAL_ERROR "${_hashes_key} is made at build time: remove it from editor/")
endif()

set(_start_page "${_generated_dir}/start-page.html")
set(_start_inputs ${_page_files})
list(FILTER _start_inputs INCLUDE REGEX "^editor/.*\\.(js|html)$")
list(TRANSFORM _start_inputs PREPEND "${PROJECT_SOURCE_DIR}/")
add_custom_command(
  OUTPUT "${_start_page}" "${_later_scripts}" "${_script_hashes}"
  COMMAND "${QUORLIN_NODE}" "${PROJECT_SOURCE_DIR}/cmake/start_page.mjs" "${PROJECT_SOURCE_DIR}" "${_start_page}" "${_later_scripts}"
    "${_generated_dir}" "${_script_hashes}"
  DEPENDS "${PROJECT_SOURCE_DIR}/cmake/start_page.mjs" "${PROJECT_SOURCE_DIR}/tools/page-source.mjs" ${_start_inputs} "${_form_html}"
  COMMENT "Making the editor's start page"
  VERBATIM)
add_custom_target(quorlin_start_page DEPENDS "${_start_page}" "${_later_scripts}" "${_script_hashes}")
list(APPEND _page_files "${_later_key}" "${_hashes_key}")
list(SORT _page_files)

set(_asm "${CMAKE_CURRENT_BINARY_DIR}/embedded_page.S")
set(_cpp "${CMAKE_CURRENT_BINARY_DIR}/embedded_page_table.cpp")
set(_asm_text "    .section .rodata.quorlin_page,\"a\"\n")
set(_decl "")
set(_rows "")
set(_i 0)
set(_start_index -1)
foreach(_f IN LISTS _page_files)
  if(_f STREQUAL _utilities_key)
    set(_source "${_utilities_css}")
  elseif(_f STREQUAL _form_key)
    set(_source "${_form_html}")
  elseif(_f STREQUAL _later_key)
    set(_source "${_later_scripts}")
  elseif(_f STREQUAL _hashes_key)
    set(_source "${_script_hashes}")
  else()
    set(_source "${PROJECT_SOURCE_DIR}/${_f}")
  endif()
  string(APPEND _asm_text "    .balign 16\n    .globl quorlin_page_${_i}\nquorlin_page_${_i}:\n    .incbin \"${_source}\"\n    .globl quorlin_page_${_i}_end\nquorlin_page_${_i}_end:\n    .byte 0\n")
  string(APPEND _decl "extern \"C\" const char quorlin_page_${_i}[];\nextern \"C\" const char quorlin_page_${_i}_end[];\n")
  string(APPEND _rows "  {\"${_f}\", {quorlin_page_${_i}, size_t(quorlin_page_${_i}_end - quorlin_page_${_i})}},\n")
  if(_f STREQUAL "editor/shell/index.html")
    set(_start_index ${_i})
  endif()
  math(EXPR _i "${_i} + 1")
endforeach()
if(_start_index LESS 0)
  message(FATAL_ERROR "editor/shell/index.html is missing: the start page cannot be packed")
endif()
set(_start_index ${_i})
string(APPEND _asm_text "    .balign 16\n    .globl quorlin_page_${_i}\nquorlin_page_${_i}:\n    .incbin \"${_start_page}\"\n    .globl quorlin_page_${_i}_end\nquorlin_page_${_i}_end:\n    .byte 0\n")
string(APPEND _decl "extern \"C\" const char quorlin_page_${_i}[];\nextern \"C\" const char quorlin_page_${_i}_end[];\n")
string(APPEND _asm_text "    .section .note.GNU-stack,\"\",@progbits\n")
set(_cpp_text "// Generated from the files under editor/: do not edit.\n#include \"host/http/embedded_page.h\"\n#include <algorithm>\n#include <cstddef>\n\n${_decl}\nnamespace {\nconst EmbeddedFile kFiles[] = {\n  {\"\", {quorlin_page_${_start_index}, size_t(quorlin_page_${_start_index}_end - quorlin_page_${_start_index})}},\n${_rows}};\n}\n\nstd::span<const EmbeddedFile> EmbeddedEditorPage() { return kFiles; }\n\nconst EmbeddedFile* FindEmbeddedFile(std::string_view key) {\n  for (const auto& f : kFiles)\n    if (f.key == key) return &f;\n  return nullptr;\n}\n")
file(CONFIGURE OUTPUT "${_asm}" CONTENT "${_asm_text}")
file(CONFIGURE OUTPUT "${_cpp}" CONTENT "${_cpp_text}")
list(REMOVE_ITEM _page_files "${_utilities_key}" "${_later_key}" "${_hashes_key}")
list(TRANSFORM _page_files PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE _page_paths)
list(APPEND _page_paths "${_utilities_css}" "${_form_html}" "${_later_scripts}" "${_script_hashes}" "${_start_page}")
set_source_files_properties("${_asm}" PROPERTIES OBJECT_DEPENDS "${_page_paths}")
set(QUORLIN_EMBEDDED_PAGE_SOURCES "${_asm}" "${_cpp}")
