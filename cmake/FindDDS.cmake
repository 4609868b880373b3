# Finds the double-dummy solver DDS (Debian: libdds-dev), which ships no CMake files of its own:
# its header dds/dll.h and its shared library.
#
#   DDS_FOUND        both were found
#   DDS_INCLUDE_DIR  the folder holding dds/dll.h
#   DDS_LIBRARY      the library to link (libdds.so)
#   DDS_SONAME       the name the library is loaded by at run time (libdds.so.0): the file that
#                    the link libdds.so resolves to
#   DDS::headers     an imported target that gives the header folder alone; the core loads the
#                    library itself, by DDS_SONAME, when it first solves (see core/double_dummy.cpp)
find_path(DDS_INCLUDE_DIR dds/dll.h)
find_library(DDS_LIBRARY dds)
mark_as_advanced(DDS_INCLUDE_DIR DDS_LIBRARY)

if(DDS_LIBRARY)
  file(REAL_PATH ${DDS_LIBRARY} dds_real_library)
  get_filename_component(DDS_SONAME ${dds_real_library} NAME)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(DDS REQUIRED_VARS DDS_LIBRARY DDS_INCLUDE_DIR DDS_SONAME)

if(DDS_FOUND AND NOT TARGET DDS::headers)
  add_library(DDS::headers INTERFACE IMPORTED)
  set_target_properties(DDS::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${DDS_INCLUDE_DIR})
endif()
