# The header-only libraries of a cross build come from the build machine (Debian's CLI11 and
# nlohmann-json). Their own CMake files name /usr/include, which would put the build machine's C
# library in front of the target's; instead find_package finds small package files written here,
# whose targets reach each library's header folder through a link in the build tree.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})

function(dravenor_host_header_only package target folder)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "${package} not found: /usr/include/${folder} is missing")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${host_headers}/${folder} SYMBOLIC)
  string(TOLOWER ${package} lower)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${lower}-config.cmake
       "if(NOT TARGET ${target})\n"
       "  add_library(${target} INTERFACE IMPORTED)\n"
       "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_headers})\n"
       "endif()\n")
endfunction()

dravenor_host_header_only(CLI11 CLI11::CLI11 CLI)
dravenor_host_header_only(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
