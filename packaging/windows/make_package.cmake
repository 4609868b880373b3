# Makes the setup file and the zip of the Windows release from the tree that `cmake --install`
# laid out in STAGE (run by the target windows-package, packaging/windows/CMakeLists.txt):
#   cmake -DSTAGE=... -DNSI=... -DMAKENSIS=... -DHELPER=... -DICON=... -DSETUP=... -DZIP=...
#         -DMTIME=... -P make_package.cmake
# Writes the two paths, one a line, into release-files.txt beside STAGE.
# The uninstaller deletes the files of STAGE one by one, then the folders when they are empty:
# their list is written here, as two NSIS macros, from the tree itself.
foreach(var STAGE NSI MAKENSIS HELPER ICON SETUP ZIP MTIME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_package.cmake: ${var} is not set")
  endif()
endforeach()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "make_package.cmake: nothing installed in ${STAGE}")
endif()

set(install "!macro dravenor_install_files\n")
set(uninstall "!macro dravenor_uninstall_files\n")
set(folders)
set(out_folder "-")
foreach(file IN LISTS files)
  if(file MATCHES "[$\"`]")
    message(FATAL_ERROR "make_package.cmake: ${file}: a name NSIS would read as a variable or quote")
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  if(NOT folder STREQUAL out_folder)
    set(out_folder ${folder})
    if(folder)
      string(REPLACE "/" "\\" windows_folder "\\${folder}")
    else()
      set(windows_folder "")
    endif()
    string(APPEND install "  SetOutPath \"$INSTDIR${windows_folder}\"\n")
  endif()
  while(folder)
    list(APPEND folders ${folder})
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
  string(REPLACE "/" "\\" windows_file "${file}")
  string(APPEND install "  File \"${STAGE}/${file}\"\n")
  string(APPEND uninstall "  Delete \"$INSTDIR\\${windows_file}\"\n")
endforeach()
# Inner folders first: each sorts after the folder that holds it.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" windows_folder "${folder}")
  string(APPEND uninstall "  RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
string(APPEND install "!macroend\n")
string(APPEND uninstall "!macroend\n")
get_filename_component(stage_parent ${STAGE} DIRECTORY)
set(list_file ${stage_parent}/installed-files.nsh)
file(WRITE ${list_file} "${install}${uninstall}")

file(REMOVE ${SETUP} ${ZIP})
execute_process(COMMAND ${MAKENSIS} -V2 -WX -DSTAGE=${STAGE} -DFILES=${list_file} -DHELPER=${HELPER}
                        -DICON=${ICON} -DOUTFILE=${SETUP} ${NSI}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${SETUP})
  message(FATAL_ERROR "makensis failed on ${NSI} (${status})")
endif()

# The zip holds the same tree, in one folder named like the stage.
get_filename_component(top ${STAGE} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip --mtime=${MTIME} ${top}
                WORKING_DIRECTORY ${stage_parent}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the zip ${ZIP} could not be made (${status})")
endif()

# What was made, for ./build.sh windows-package to print.
file(WRITE ${stage_parent}/release-files.txt "${SETUP}\n${ZIP}\n")
