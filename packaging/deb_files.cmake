# Run by CPack on its copy of the installed files, before it packs them, for what Debian asks of
# a package and `cmake --install` need not do: the manual pages and the changelog compressed
# with gzip -9n (-n: no name or time stamp inside, so the same files give the same package), and
# the programs, already stripped, without the compiler's .comment and .note sections.
file(GLOB_RECURSE compressed LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man*/*.[1-9]"
     "${CPACK_TEMPORARY_DIRECTORY}/*/share/doc/dravenor/changelog")
file(GLOB programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
if(NOT compressed OR NOT programs)
  message(FATAL_ERROR "no manual pages, changelog or programs in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(file IN LISTS compressed)
  execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(file IN LISTS programs)
  execute_process(COMMAND ${CPACK_DRAVENOR_STRIP} --remove-section=.comment --remove-section=.note
                          ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
