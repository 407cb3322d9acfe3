# The package's name and version, for the Debian package and the Windows zip.
# The version is kept in the header that --version prints it from, so the
# two cannot disagree.
file(STRINGS ${CMAKE_SOURCE_DIR}/common/package_version.h kw_version_line
     REGEX "kPackageVersion\\[\\] = ")
string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" KW_PACKAGE_VERSION "${kw_version_line}")
if(NOT KW_PACKAGE_VERSION MATCHES "^[0-9][A-Za-z0-9.+~]*$")
  message(FATAL_ERROR "no package version found in common/package_version.h")
endif()
set(KW_PACKAGE_NAME kelpwood-board-tools)
# The release's date, as the manual pages' .TH lines and the newest entry of
# cmake/debian-changelog give it; the Windows zip's entries carry it.
set(KW_RELEASE_DATE 2026-12-22)
