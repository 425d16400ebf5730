# Packages made with CPack (scripts/package.sh makes both):
#   - the Windows build: a zip with tervas-adjustor.exe (the 64-bit build,
#     stripped), the 32-bit build beside it as tervas-adjustor-32bit.exe when
#     ADJUSTOR_PACKAGE_32BIT_EXE names it (already stripped), README.txt, the
#     licence LICENSE.txt and a sample tervas-adjustor.ini, all at the top of
#     the archive;
#   - the POSIX build: a Debian package that installs the program (stripped,
#     built with the distribution's hardening flags) as /usr/bin/tervas-adjustor,
#     its manual page tervas-adjustor(1), and under /usr/share/doc/tervas-adjustor
#     the README, a sample .ini, the changelog and the copyright file, as
#     Debian's policy (and lintian) wants them.
# Only the program is installed; the tools and tests stay in the build.
#
# The package version is the one at the top of packaging/changelog: the
# program's own version (the text its screens show) and the release of this
# project that builds it, e.g. 1.0.2+r2.
#
# Packages come out as the same bytes on any build machine: the time stamps
# in them are the changelog's date (or SOURCE_DATE_EPOCH as given when the
# build is configured), member times are written in UTC, directories are
# 0755 whatever the umask, the locale is fixed, and the source and build
# paths never reach the program. CPack runs with these settings whatever the
# environment it is started from (see the project config file below).
#
# Included at the end of the top-level CMakeLists.txt, or through
# CMAKE_PROJECT_INCLUDE (scripts/package.sh), before any target exists: only
# then do the release compile and link flags below reach every target. The
# program is installed by its file, which is known only when the build is
# generated.
include_guard(GLOBAL)

set(adjustor_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${adjustor_changelog})
file(STRINGS ${adjustor_changelog} adjustor_changelog_top LIMIT_COUNT 1)
if(NOT adjustor_changelog_top MATCHES "^tervas-adjustor \\(([0-9][0-9A-Za-z.+~]*)\\) ")
  message(FATAL_ERROR "packaging/changelog: the first line names no version: ${adjustor_changelog_top}")
endif()
set(adjustor_package_version ${CMAKE_MATCH_1})

# The release's time: SOURCE_DATE_EPOCH as the configuring environment gives
# it, else the date of the changelog's first entry.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(adjustor_source_date $ENV{SOURCE_DATE_EPOCH})
else()
  file(STRINGS ${adjustor_changelog} adjustor_changelog_dates REGEX "^ -- .*>  .+$")
  list(GET adjustor_changelog_dates 0 adjustor_changelog_date)
  string(REGEX REPLACE "^ -- .*>  " "" adjustor_changelog_date "${adjustor_changelog_date}")
  execute_process(COMMAND date -u -d "${adjustor_changelog_date}" +%s OUTPUT_VARIABLE adjustor_source_date
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE adjustor_date_result)
  if(NOT adjustor_date_result EQUAL 0 OR NOT adjustor_source_date MATCHES "^[0-9]+$")
    message(FATAL_ERROR "packaging/changelog: cannot read the date '${adjustor_changelog_date}'")
  endif()
endif()

# Release flags, for every target defined after this point (the program and
# the libraries it is made of).
if(NOT TARGET tervas-adjustor)
  # No compiler launcher: a compiler cache hands the compiler paths of its
  # own making (relative to a base directory), which reach the debug
  # information and with it the program's build ID.
  set(CMAKE_C_COMPILER_LAUNCHER "")
  set(CMAKE_CXX_COMPILER_LAUNCHER "")
  if(NOT WIN32 AND NOT ADJUSTOR_SANITIZE)
    # The distribution's hardening, as Debian's own packages get it: stack
    # protector, _FORTIFY_SOURCE, format checks, full RELRO with BIND_NOW
    # (hardening=+all; PIE is the compiler's default already). Asked in an
    # empty environment, so that DEB_BUILD_OPTIONS and the other variables of
    # whoever builds cannot change the program; -O2 in them is overridden by
    # the build type's own optimisation, which _FORTIFY_SOURCE needs.
    find_program(ADJUSTOR_DPKG_BUILDFLAGS dpkg-buildflags)
    if(ADJUSTOR_DPKG_BUILDFLAGS)
      foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND env -i PATH=$ENV{PATH} DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${ADJUSTOR_DPKG_BUILDFLAGS} --get ${kind}
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE flags_result)
        if(NOT flags_result EQUAL 0)
          message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
        endif()
        separate_arguments(flags UNIX_COMMAND "${flags}")
        if(kind STREQUAL "LDFLAGS")
          add_link_options(${flags})
        else()
          add_compile_options(${flags})
        endif()
      endforeach()
    else()
      message(WARNING "dpkg-buildflags not found: the program is built without the distribution's hardening")
    endif()
  endif()
  # Debug information and __FILE__ name the sources and the build directory
  # by fixed names, not by the paths of this build machine. Last, as the last
  # matching map wins: a build directory inside the sources is "build".
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()

set(CPACK_PACKAGE_NAME tervas-adjustor)
set(CPACK_PACKAGE_VENDOR "Tervaskolmirand Adjustor developers")
set(CPACK_PACKAGE_VERSION ${adjustor_package_version})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Changes rules of the DOS game Tervaskolmirand inside its Main.exe")
set(CPACK_PACKAGE_CONTACT "Tervaskolmirand Adjustor developers <adjustor@example.invalid>")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

# Read by cpack itself before it makes a package, whatever environment it was
# started from: time stamps, time zone (zip members carry local times, here
# UTC) and locale fixed. A script run after the files are staged and before
# they are packed gives every staged directory 0755 and every file 0755 or
# 0644, whatever the umask (cmake/PackagingStagedModes.cmake).
set(adjustor_cpack_config ${PROJECT_BINARY_DIR}/AdjustorCPackConfig.cmake)
file(WRITE ${adjustor_cpack_config}
     "set(ENV{SOURCE_DATE_EPOCH} ${adjustor_source_date})\n"
     "set(ENV{TZ} UTC0)\n"
     "set(ENV{LC_ALL} C)\n"
     "set(ENV{LANGUAGE})\n")
set(CPACK_PROJECT_CONFIG_FILE ${adjustor_cpack_config})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackagingStagedModes.cmake)
# The umask reaches the files CPack makes after that script (the .deb's own
# members), and only a process can set it: the target release-packages runs
# cpack with umask 022 and the settings above, into BUILD_DIR/packages.
add_custom_target(release-packages
                  COMMAND sh -c "umask 022 && TZ=UTC0 LC_ALL=C SOURCE_DATE_EPOCH=${adjustor_source_date} exec \"$0\" --config CPackConfig.cmake -B packages"
                          ${CMAKE_CPACK_COMMAND}
                  WORKING_DIRECTORY ${PROJECT_BINARY_DIR} VERBATIM)
add_dependencies(release-packages tervas-adjustor)

if(WIN32)
  install(PROGRAMS $<TARGET_FILE:tervas-adjustor> DESTINATION .)
  # The shipped program carries no symbols: strip the installed copy with the
  # cross toolchain's strip, and fail the package when that fails.
  if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "No strip program for the Windows package (CMAKE_STRIP)")
  endif()
  # strip writes the present time into the PE header unless SOURCE_DATE_EPOCH
  # names one: the release's time, however the install is started.
  install(CODE "
    execute_process(COMMAND \"${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=${adjustor_source_date}
                            \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/tervas-adjustor.exe\"
                    RESULT_VARIABLE adjustor_strip_result)
    if(NOT adjustor_strip_result EQUAL 0)
      message(FATAL_ERROR \"stripping tervas-adjustor.exe failed: \${adjustor_strip_result}\")
    endif()")
  # The 32-bit build, for 32-bit Windows, under a name that says so; it is
  # made (and stripped by its own toolchain's install) in a build of its own.
  set(ADJUSTOR_PACKAGE_32BIT_EXE "" CACHE FILEPATH "The stripped 32-bit tervas-adjustor.exe the zip carries beside the 64-bit one")
  if(ADJUSTOR_PACKAGE_32BIT_EXE)
    if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
      message(FATAL_ERROR "ADJUSTOR_PACKAGE_32BIT_EXE goes with the 64-bit build, whose program is the zip's main one")
    endif()
    install(PROGRAMS ${ADJUSTOR_PACKAGE_32BIT_EXE} DESTINATION . RENAME tervas-adjustor-32bit.exe)
  endif()
  # The players' readme (CRLF, UTF-8 with BOM, for Notepad), not the developers' README.md.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_SOURCE_DIR}/packaging/tervas-adjustor.ini
          DESTINATION .)
  # The licence beside it, under a name Windows opens with a double-click.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  elseif(ADJUSTOR_PACKAGE_32BIT_EXE)
    set(CPACK_SYSTEM_NAME windows)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  # Debian wants the manual page, the changelog and every document above
  # 4 kB compressed with gzip -9n (no name, no time stamp, so the package is
  # reproducible); made when the build is configured, again whenever a source
  # changes.
  set(doc_out ${PROJECT_BINARY_DIR}/packaging)
  file(MAKE_DIRECTORY ${doc_out})
  foreach(pair "packaging/tervas-adjustor.1;tervas-adjustor.1.gz" "packaging/changelog;changelog.gz"
               "README.md;README.md.gz")
    list(GET pair 0 source)
    list(GET pair 1 compressed)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
    execute_process(COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/${source}
                    OUTPUT_FILE ${doc_out}/${compressed} RESULT_VARIABLE gzip_result)
    if(NOT gzip_result EQUAL 0)
      message(FATAL_ERROR "cannot compress ${source} with gzip")
    endif()
  endforeach()
  install(FILES ${doc_out}/tervas-adjustor.1.gz DESTINATION share/man/man1)
  install(FILES ${doc_out}/changelog.gz ${doc_out}/README.md.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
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
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/tervas-adjustor-posix.ini DESTINATION share/doc/tervas-adjustor
          RENAME tervas-adjustor.ini.example)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # A utility for a game, not a game: "games" would want the program in
  # /usr/games and its manual page in section 6.
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The summary is the first line of the package's description; this is the rest.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "The adjustor recognises the one release of the game's executable that it\nknows, shows the state of its patch points in Chinese menus on a terminal\n(UTF-8 or GBK) and saves edits back into Main.exe byte by byte, keeping the\nfile's size and timestamps.")
endif()

include(CPack)
