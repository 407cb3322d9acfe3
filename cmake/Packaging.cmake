# Installing and packaging: the two programs (stripped by make install and in
# the package), their lower-case aliases, the manual pages and the licence,
# and the Debian package that make package builds with CPack. Included at the
# end of the top-level CMakeLists.txt, once the programs' targets exist.
include(GNUInstallDirs)

# The version is kept in the header that --version prints it from.
file(STRINGS ${CMAKE_SOURCE_DIR}/platform/package_version.h kw_version_line
     REGEX "kPackageVersion\\[\\] = ")
string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" KW_PACKAGE_VERSION "${kw_version_line}")
if(NOT KW_PACKAGE_VERSION MATCHES "^[0-9][A-Za-z0-9.+~]*$")
  message(FATAL_ERROR "no package version found in platform/package_version.h")
endif()
set(KW_PACKAGE_NAME kelpwood-board-tools)
set(KW_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${KW_PACKAGE_NAME})

install(TARGETS KW_TALLY KW_VIEW RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The lower-case names are symbolic links made in the build tree: install
# copies a link as a link and lists it in install_manifest.txt, so that an
# uninstall by the manifest removes the aliases with the programs.
set(kw_alias_dir ${CMAKE_BINARY_DIR}/aliases)
file(MAKE_DIRECTORY ${kw_alias_dir})
foreach(program KW_TALLY KW_VIEW)
  string(TOLOWER ${program} alias)
  file(CREATE_LINK ${program} ${kw_alias_dir}/${alias} SYMBOLIC)
  install(FILES ${kw_alias_dir}/${alias} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# The manual pages, compressed as Debian keeps them (gzip -9n: no name or
# time in the header, so a rebuild gives the same bytes).
find_program(KW_GZIP gzip)
set(kw_man_dir ${CMAKE_BINARY_DIR}/man)
set(kw_pages)
foreach(page kw_tally.1 kw_view.1)
  if(KW_GZIP)
    add_custom_command(
      OUTPUT ${kw_man_dir}/${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${kw_man_dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/${page} ${kw_man_dir}/${page}
      COMMAND ${KW_GZIP} -9nf ${kw_man_dir}/${page}
      DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}
      COMMENT "Compressing the manual page ${page}"
      VERBATIM)
    list(APPEND kw_pages ${kw_man_dir}/${page}.gz)
  else()
    list(APPEND kw_pages ${CMAKE_SOURCE_DIR}/man/${page})
  endif()
endforeach()
add_custom_target(kw_manual_pages ALL DEPENDS ${kw_pages})
install(FILES ${kw_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${KW_DOC_DIR} RENAME copyright)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${KW_DOC_DIR})

# make package: one .deb of all the above, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KW_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${KW_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kelpwood board tools authors")
set(CPACK_PACKAGE_CONTACT "The Kelpwood board tools authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "log analyser and report viewer for a Kelpwood bulletin board")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "KW_TALLY turns the board's transfer log and caller log into three top lists "
       "(most uploads, most downloads, most downloaded files); KW_VIEW shows them "
       "in a full-screen text menu.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(KW_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KW_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
include(CPack)
