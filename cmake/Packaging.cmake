# Packages made with CPack (scripts/package.sh runs both):
#   - the Windows build: a zip with tervas-adjustor.exe (stripped), README.txt
#     and a sample tervas-adjustor.ini, all at the top of the archive, named
#     win32 for the shipped 32-bit build (win64 for a 64-bit one);
#   - the POSIX build: a Debian package that installs the program (stripped)
#     as /usr/bin/tervas-adjustor, its manual page tervas-adjustor(1), and
#     under /usr/share/doc/tervas-adjustor the README, a sample .ini, the
#     changelog and the copyright file, as Debian's policy (and lintian) wants
#     them.
# Only the program is installed; the tools and tests stay in the build.
#
# Included at the end of the top-level CMakeLists.txt, or through
# CMAKE_PROJECT_INCLUDE (scripts/package.sh), before any target exists: so the
# program is installed by its file, which is known only when the build is
# generated.
include_guard(GLOBAL)
set(CPACK_PACKAGE_NAME tervas-adjustor)
set(CPACK_PACKAGE_VENDOR "Tervaskolmirand Adjustor developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Changes rules of the DOS game Tervaskolmirand inside its Main.exe")
set(CPACK_PACKAGE_CONTACT "Tervaskolmirand Adjustor developers <adjustor@example.invalid>")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  install(PROGRAMS $<TARGET_FILE:tervas-adjustor> DESTINATION .)
  # The shipped program carries no symbols: strip the installed copy with the
  # cross toolchain's strip, and fail the package when that fails.
  if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "No strip program for the Windows package (CMAKE_STRIP)")
  endif()
  install(CODE "
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/tervas-adjustor.exe\"
                    RESULT_VARIABLE adjustor_strip_result)
    if(NOT adjustor_strip_result EQUAL 0)
      message(FATAL_ERROR \"stripping tervas-adjustor.exe failed: \${adjustor_strip_result}\")
    endif()")
  # The players' readme (CRLF, UTF-8 with BOM, for Notepad), not the developers' README.md.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_SOURCE_DIR}/packaging/tervas-adjustor.ini
          DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  # Debian wants the manual page and the changelog compressed with gzip -9n
  # (no name, no time stamp, so the package is reproducible); made when the
  # build is configured, again whenever either source changes.
  set(doc_out ${PROJECT_BINARY_DIR}/packaging)
  file(MAKE_DIRECTORY ${doc_out})
  foreach(pair "tervas-adjustor.1;tervas-adjustor.1.gz" "changelog;changelog.gz")
    list(GET pair 0 source)
    list(GET pair 1 compressed)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${source})
    execute_process(COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/${source}
                    OUTPUT_FILE ${doc_out}/${compressed} RESULT_VARIABLE gzip_result)
    if(NOT gzip_result EQUAL 0)
      message(FATAL_ERROR "cannot compress packaging/${source} with gzip")
    endif()
  endforeach()
  install(FILES ${doc_out}/tervas-adjustor.1.gz DESTINATION share/man/man1)
  install(FILES ${doc_out}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
          DESTINATION share/doc/tervas-adjustor)
  install(PROGRAMS $<TARGET_FILE:tervas-adjustor> DESTINATION bin)
  # Stripped as installed: CPack strips only what install(TARGETS) installs,
  # and the target does not exist yet when these rules are read. The version
  # text lives in a section of its own, which strip keeps.
  if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "no strip program found: the package must hold a stripped binary")
  endif()
  install(CODE "set(ADJUSTOR_STRIP \"${CMAKE_STRIP}\")")
  install(CODE [[
    set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/tervas-adjustor")
    execute_process(COMMAND "${ADJUSTOR_STRIP}" --strip-unneeded --remove-section=.comment --remove-section=.note
                            "${installed}" RESULT_VARIABLE strip_result)
    if(NOT strip_result EQUAL 0)
      message(FATAL_ERROR "cannot strip ${installed}")
    endif()
  ]])
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/tervas-adjustor)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/tervas-adjustor-posix.ini DESTINATION share/doc/tervas-adjustor
          RENAME tervas-adjustor.ini.example)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # A utility for a game, not a game: "games" would want the program in
  # /usr/games and its manual page in section 6.
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # Directories 0755 whatever the umask of the build.
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                  WORLD_READ WORLD_EXECUTE)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The summary is the first line of the package's description; this is the rest.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "The adjustor recognises the one release of the game's executable that it\nknows, shows the state of its patch points in Chinese menus on a terminal\n(UTF-8 or GBK) and saves edits back into Main.exe byte by byte, keeping the\nfile's size and timestamps.")
endif()

include(CPack)
