# The double-dummy solver DDS and SQLite for the Windows programs, built here with the cross
# compiler as static libraries from Debian's source packages, which `./build.sh windows` fetches
# and unpacks into build-windows/sources/ (see windows_sources there) and names with the two
# variables below. Gives what FindDDS and FindSQLite3 give on Linux: DDS_FOUND with the target
# DDS::dds, SQLite3_FOUND with SQLite::SQLite3; each library's licence text is added to
# DRAVENOR_WINDOWS_LICENSES (the root file), which the installer ships. Without the sources the
# programs build without the solver.
set(DRAVENOR_DDS_SOURCE_DIR "" CACHE PATH
    "DDS's unpacked source tree (holding include/dll.h and src/), for the Windows build")
set(DRAVENOR_SQLITE_SOURCE_DIR "" CACHE PATH
    "Folder of SQLite's one-file form (sqlite3.c, sqlite3.h) and LICENSE.md, for the Windows build")

if(DRAVENOR_DDS_SOURCE_DIR AND EXISTS ${DRAVENOR_DDS_SOURCE_DIR}/include/dll.h)
  file(GLOB dds_sources ${DRAVENOR_DDS_SOURCE_DIR}/src/*.cpp)
  add_library(dravenor_dds STATIC ${dds_sources})
  # Their code as its authors wrote it: C++11, no warnings of ours. Threads through the Windows
  # API (the library's own choice there) with the standard library's as the alternative.
  set_target_properties(dravenor_dds PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS OFF)
  target_compile_options(dravenor_dds PRIVATE -w)
  target_compile_definitions(dravenor_dds PRIVATE DDS_THREADS_WINAPI DDS_THREADS_STL)
  # Included as <dds/dll.h>, where Debian installs it.
  configure_file(${DRAVENOR_DDS_SOURCE_DIR}/include/dll.h ${CMAKE_BINARY_DIR}/dds-include/dds/dll.h
                 COPYONLY)
  target_include_directories(dravenor_dds INTERFACE ${CMAKE_BINARY_DIR}/dds-include)
  add_library(DDS::dds ALIAS dravenor_dds)
  list(APPEND DRAVENOR_WINDOWS_LICENSES "dds.txt=${DRAVENOR_DDS_SOURCE_DIR}/LICENSE")
  set(DDS_FOUND TRUE)
else()
  message(STATUS "DDS's source tree not given (DRAVENOR_DDS_SOURCE_DIR): no solver for Windows")
endif()

if(DRAVENOR_SQLITE_SOURCE_DIR AND EXISTS ${DRAVENOR_SQLITE_SOURCE_DIR}/sqlite3.c)
  enable_language(C)
  add_library(dravenor_sqlite3 STATIC ${DRAVENOR_SQLITE_SOURCE_DIR}/sqlite3.c)
  target_compile_options(dravenor_sqlite3 PRIVATE -w)
  # Safe from several threads; no loadable extensions, which the cache has no use for.
  target_compile_definitions(dravenor_sqlite3 PRIVATE SQLITE_THREADSAFE=1
                                                      SQLITE_OMIT_LOAD_EXTENSION=1)
  target_include_directories(dravenor_sqlite3 INTERFACE ${DRAVENOR_SQLITE_SOURCE_DIR})
  add_library(SQLite::SQLite3 ALIAS dravenor_sqlite3)
  list(APPEND DRAVENOR_WINDOWS_LICENSES "sqlite.txt=${DRAVENOR_SQLITE_SOURCE_DIR}/LICENSE.md")
  set(SQLite3_FOUND TRUE)
else()
  message(STATUS "SQLite's sources not given (DRAVENOR_SQLITE_SOURCE_DIR): no cache for Windows")
endif()
