# Finds liburing (Debian: liburing-dev), the library of Linux's io_uring, which ships no CMake
# files of its own: its header liburing.h and its library, the static one where there is one, so
# that the programs need no more at run time than before.
#
#   LibUring_FOUND        both were found
#   LibUring_INCLUDE_DIR  the folder holding liburing.h
#   LibUring_LIBRARY      the library (liburing.a, or liburing.so)
#   LibUring::uring       an imported target of the two
find_path(LibUring_INCLUDE_DIR liburing.h)
find_library(LibUring_LIBRARY NAMES liburing.a uring)
mark_as_advanced(LibUring_INCLUDE_DIR LibUring_LIBRARY)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibUring REQUIRED_VARS LibUring_LIBRARY LibUring_INCLUDE_DIR)

if(LibUring_FOUND AND NOT TARGET LibUring::uring)
  add_library(LibUring::uring UNKNOWN IMPORTED)
  set_target_properties(LibUring::uring PROPERTIES IMPORTED_LOCATION ${LibUring_LIBRARY}
                                                   INTERFACE_INCLUDE_DIRECTORIES ${LibUring_INCLUDE_DIR})
endif()
