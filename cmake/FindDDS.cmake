# Finds the double-dummy solver DDS (Debian: libdds-dev), which ships no CMake files of its own:
# its header dds/dll.h and its shared library.
#
#   DDS_FOUND        both were found
#   DDS_INCLUDE_DIR  the folder holding dds/dll.h
#   DDS_LIBRARY      the library (libdds.so)
#   DDS::dds         an imported target of the two
find_path(DDS_INCLUDE_DIR dds/dll.h)
find_library(DDS_LIBRARY dds)
mark_as_advanced(DDS_INCLUDE_DIR DDS_LIBRARY)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(DDS REQUIRED_VARS DDS_LIBRARY DDS_INCLUDE_DIR)

if(DDS_FOUND AND NOT TARGET DDS::dds)
  add_library(DDS::dds UNKNOWN IMPORTED)
  set_target_properties(DDS::dds PROPERTIES IMPORTED_LOCATION ${DDS_LIBRARY}
                                            INTERFACE_INCLUDE_DIRECTORIES ${DDS_INCLUDE_DIR})
endif()
