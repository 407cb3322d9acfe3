# Installing and packaging on Unix: the two programs (stripped by make
# install and in the package), their lower-case aliases, the manual pages, the
# licence, the README, the changelog and the nightly run's examples, and the
# Debian package that make
# package builds with CPack. Included at the end of the top-level
# CMakeLists.txt, once the programs' targets exist.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/PackageVersion.cmake)
set(KW_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${KW_PACKAGE_NAME})

install(TARGETS KW_TALLY KW_VIEW RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The lower-case names are symbolic links made in the build tree: install
# copies a link as a link and lists it among the files of the place it
# installed to (cmake/install_place.sh), so that make uninstall removes the
# aliases with the programs.
set(kw_alias_dir ${CMAKE_BINARY_DIR}/aliases)
file(MAKE_DIRECTORY ${kw_alias_dir})
foreach(program KW_TALLY KW_VIEW)
  string(TOLOWER ${program} alias)
  file(CREATE_LINK ${program} ${kw_alias_dir}/${alias} SYMBOLIC)
  install(FILES ${kw_alias_dir}/${alias} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# The documents, compressed as Debian keeps them (gzip -9n: no name or time
# in the header, so a rebuild gives the same bytes; where there is no gzip,
# as they are). kw_document(SOURCE NAME VARIABLE) sets VARIABLE to the file
# to install, NAME.gz (or NAME) in the build tree.
find_program(KW_GZIP gzip)
set(kw_documents_dir ${CMAKE_BINARY_DIR}/documents)
set(kw_documents)
function(kw_document source name variable)
  set(copy ${kw_documents_dir}/${name})
  if(KW_GZIP)
    set(result ${copy}.gz)
    set(compress COMMAND ${KW_GZIP} -9nf ${copy})
  else()
    set(result ${copy})
    set(compress)
  endif()
  add_custom_command(
    OUTPUT ${result}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kw_documents_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    ${compress}
    DEPENDS ${source}
    COMMENT "Preparing ${name} for the install"
    VERBATIM)
  set(${variable} ${result} PARENT_SCOPE)
  set(kw_documents ${kw_documents} ${result} PARENT_SCOPE)
endfunction()

# The manual pages, each also under the program's upper-case name (a link),
# so that man KW_TALLY finds it as man kw_tally does.
foreach(program KW_TALLY KW_VIEW)
  string(TOLOWER ${program} page)
  kw_document(${CMAKE_SOURCE_DIR}/man/${page}.1 ${page}.1 kw_page)
  get_filename_component(kw_page_name ${kw_page} NAME)
  string(REPLACE ${page} ${program} kw_link_name ${kw_page_name})
  file(CREATE_LINK ${kw_page_name} ${kw_alias_dir}/${kw_link_name} SYMBOLIC)
  install(FILES ${kw_page} ${kw_alias_dir}/${kw_link_name} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The licence as Debian names it, the README, and the package's changelog,
# a Debian one: cmake/debian-changelog, whose newest entry must be this
# version's.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/debian-changelog kw_changelog_head LIMIT_COUNT 1)
if(NOT kw_changelog_head MATCHES "^${KW_PACKAGE_NAME} \\(${KW_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian-changelog does not begin with an entry for ${KW_PACKAGE_VERSION}")
endif()
kw_document(${CMAKE_SOURCE_DIR}/README.md README.md kw_readme)
kw_document(${CMAKE_SOURCE_DIR}/cmake/debian-changelog changelog kw_changelog)
add_custom_target(kw_documents ALL DEPENDS ${kw_documents})
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${KW_DOC_DIR} RENAME copyright)
install(FILES ${kw_readme} ${kw_changelog} DESTINATION ${KW_DOC_DIR})
# The nightly run's systemd units and logrotate stanza, as examples.
set(kw_examples kw-tally.service kw-tally.timer kw-tally-failed@.service kw-tally.logrotate)
list(TRANSFORM kw_examples PREPEND ${CMAKE_SOURCE_DIR}/examples/nightly/)
install(FILES ${kw_examples} DESTINATION ${KW_DOC_DIR}/examples)

# make package: one .deb of all the above, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KW_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${KW_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kelpwood board tools authors")
# The project's own address; .invalid, as no mail reaches it.
set(CPACK_PACKAGE_CONTACT "The Kelpwood board tools authors <board-tools@kelpwood.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "log analyser and report viewer for a Kelpwood bulletin board")
# The extended description in lines of at most 80 columns, as Debian wants.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "KW_TALLY turns the board's transfer log and caller log into three top\n"
       "lists (most uploads, most downloads, most downloaded files), written as\n"
       "the DOS tools wrote them; KW_VIEW shows them in a full-screen text menu.")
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
# CPack counts a link as the size of the file it names and a directory as
# 4 KiB, which for the programs' aliases came to twice the files' size: the
# package's Installed-Size is counted again once it is made.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebInstalledSize.cmake)
include(CPack)
