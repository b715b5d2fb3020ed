# Run by CPack on the staged tree before it is packed, for what Debian wants
# of a package and a plain install does not: the man pages and the changelog
# compressed (with no name or time stamp in the gzip header, so the same tree
# gives the same package), and lintian's overrides.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB_RECURSE docs ${root}/share/man/*.1 ${root}/share/doc/ternok/changelog)
if(NOT docs)
  message(FATAL_ERROR "no man pages in ${root}")
endif()
foreach(doc ${docs})
  execute_process(COMMAND gzip -9nf ${doc} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${doc}")
  endif()
endforeach()
# Not file(INSTALL): CPack's DESTDIR would be put in front of the path again.
file(COPY ${CPACK_TERNOK_LINTIAN_OVERRIDES} DESTINATION ${root}/share/lintian/overrides
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
