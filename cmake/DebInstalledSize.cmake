# Run by CPack once it has made the .deb (CPACK_POST_BUILD_SCRIPTS): sets the
# package's Installed-Size to what its files take on the disk, counted as
# dpkg-gencontrol counts it: each file and link its size rounded up to a KiB,
# each directory 1 KiB. CPack counts a link as the file it names and a
# directory as 4 KiB. The package is unpacked, its control file mended and
# the package made again with dpkg-deb, every file owned by root as before.
find_program(KW_DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/installed-size)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${KW_DPKG_DEB} --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)

  file(GLOB_RECURSE entries RELATIVE ${tree} LIST_DIRECTORIES true ${tree}/*)
  set(kib 1)  # the package's top directory
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^DEBIAN(/|$)")
      continue()
    endif()
    set(path ${tree}/${entry})
    if(IS_SYMLINK ${path})
      file(READ_SYMLINK ${path} target)
      string(LENGTH "${target}" bytes)
    elseif(IS_DIRECTORY ${path})
      set(bytes 1024)
    else()
      file(SIZE ${path} bytes)
    endif()
    math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
  endforeach()

  file(READ ${tree}/DEBIAN/control control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
  file(WRITE ${tree}/DEBIAN/control "${control}")
  execute_process(COMMAND ${KW_DPKG_DEB} --root-owner-group -Zgzip --build ${tree} ${deb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
  message(STATUS "Installed-Size of ${deb}: ${kib} KiB")
endforeach()
