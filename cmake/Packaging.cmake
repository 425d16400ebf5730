# Packages made with CPack (scripts/package.sh runs both):
#   - the Windows build: a zip with tervas-adjustor.exe (stripped), README.md
#     and a sample tervas-adjustor.ini, all at the top of the archive, named
#     win32 for the shipped 32-bit build (win64 for a 64-bit one);
#   - the POSIX build: a Debian package that installs the program as
#     /usr/bin/tervas-adjustor, with the README and a sample .ini under
#     /usr/share/doc/tervas-adjustor.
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
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/tervas-adjustor.ini DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  install(PROGRAMS $<TARGET_FILE:tervas-adjustor> DESTINATION bin)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/tervas-adjustor)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/tervas-adjustor-posix.ini DESTINATION share/doc/tervas-adjustor
          RENAME tervas-adjustor.ini.example)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The summary is the first line of the package's description; this is the rest.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "The adjustor recognises the one release of the game's executable that it\nknows, shows the state of its patch points in Chinese menus on a terminal\n(UTF-8 or GBK) and saves edits back into Main.exe byte by byte, keeping the\nfile's size and timestamps.")
endif()

include(CPack)
