# The resources every Windows program of dravenor carries besides its own: a version resource
# (what Explorer's Properties and "Apps & features" show) and a manifest asking for the common
# controls of version 6, system DPI awareness and the user's own rights (asInvoker). Both come
# from the one version in project() and are compiled by windres with the program.
#   dravenor_windows_resources(TARGET "Description shown in Explorer")
enable_language(RC)
string(SUBSTRING ${DRAVENOR_RELEASE_DATE} 0 4 DRAVENOR_COPYRIGHT_YEAR)
set(DRAVENOR_PUBLISHER Calderwick)

function(dravenor_windows_resources target description)
  set(DRAVENOR_RC_NAME ${target})
  set(DRAVENOR_RC_DESCRIPTION ${description})
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(DRAVENOR_RC_MANIFEST ${manifest})
  configure_file(${PROJECT_SOURCE_DIR}/win32/app.manifest.in ${manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/win32/version.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc @ONLY)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc PROPERTIES
                              OBJECT_DEPENDS ${manifest})
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
endfunction()
