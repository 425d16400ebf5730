# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once the files are staged and before
# they are packed: every staged directory 0755 and every file 0755 or 0644
# (by its owner's execute bit), so the packages carry the same modes whatever
# the umask of the build. Directories the staging made itself follow the
# umask, which Debian's tools reject when it is not 022.
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
  message(FATAL_ERROR "no staged files at '${CPACK_TEMPORARY_DIRECTORY}'")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
list(APPEND staged "${CPACK_TEMPORARY_DIRECTORY}")
foreach(path IN LISTS staged)
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  set(executable FALSE)
  if(IS_DIRECTORY "${path}")
    set(executable TRUE)
  else()
    execute_process(COMMAND test -x "${path}" RESULT_VARIABLE not_executable)
    if(not_executable EQUAL 0)
      set(executable TRUE)
    endif()
  endif()
  if(executable)
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                     WORLD_EXECUTE)
  else()
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
