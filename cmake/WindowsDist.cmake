# The download for Windows (make windows-dist): one zip in the build folder,
# kelpwood-board-tools_<version>_windows-x64.zip, holding KW_TALLY.EXE and
# KW_VIEW.EXE stripped, LICENSE.TXT and README.TXT (docs/windows-readme.txt),
# the two texts with CR LF line ends, as Notepad wants them. Every entry gets
# the release's date, so that a rebuild gives the same zip. Included at the
# end of the top-level CMakeLists.txt in the Windows build.
include(${CMAKE_CURRENT_LIST_DIR}/PackageVersion.cmake)

set(kw_dist_dir ${CMAKE_BINARY_DIR}/dist)
set(KW_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${KW_PACKAGE_NAME}_${KW_PACKAGE_VERSION}_windows-x64.zip)
configure_file(${CMAKE_SOURCE_DIR}/docs/windows-readme.txt ${kw_dist_dir}/README.TXT @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${kw_dist_dir}/LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)

set(kw_dist_files LICENSE.TXT README.TXT)
foreach(program KW_TALLY KW_VIEW)
  add_custom_command(
    OUTPUT ${kw_dist_dir}/${program}.EXE
    COMMAND ${CMAKE_STRIP} --strip-all -o ${kw_dist_dir}/${program}.EXE $<TARGET_FILE:${program}>
    DEPENDS ${program}
    COMMENT "Stripping ${program}.EXE for the zip"
    VERBATIM)
  list(APPEND kw_dist_files ${program}.EXE)
endforeach()
list(TRANSFORM kw_dist_files PREPEND ${kw_dist_dir}/ OUTPUT_VARIABLE kw_dist_paths)

add_custom_command(
  OUTPUT ${KW_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${KW_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${KW_WINDOWS_ZIP} --format=zip "--mtime=${KW_RELEASE_DATE} 12:00:00" ${kw_dist_files}
  WORKING_DIRECTORY ${kw_dist_dir}
  DEPENDS ${kw_dist_paths}
  COMMENT "Making ${KW_PACKAGE_NAME}_${KW_PACKAGE_VERSION}_windows-x64.zip"
  VERBATIM)
add_custom_target(windows_dist DEPENDS ${KW_WINDOWS_ZIP})
