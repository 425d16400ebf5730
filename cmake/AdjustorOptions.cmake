# Shared compile settings for every target of the project.
#
# adjustor_target(<target>) turns warnings into errors and, because every text
# of the program is a GBK byte string, compiles string literals as GBK while the
# sources stay UTF-8. Widths and cursor advances are byte counts of those GBK
# strings, so the literal encoding is part of the program's behaviour.

if(WIN32)
  set(ADJUSTOR_PLATFORM win32)
  # The programs need Windows Vista (6.0) or later: the runtime libraries
  # linked into them import GetTickCount64, which older Windows lacks. The PE
  # header says so, so an older Windows refuses the program with a clear
  # message instead of failing on a missing function.
  add_link_options(-Wl,--major-subsystem-version,6,--minor-subsystem-version,0
                   -Wl,--major-os-version,6,--minor-os-version,0)
else()
  set(ADJUSTOR_PLATFORM posix)
endif()

function(adjustor_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -finput-charset=UTF-8 -fexec-charset=GBK)
endfunction()

# For test code that looks at the screen the way a user does: it compares the
# UTF-8 text a terminal shows, so its literals stay UTF-8 (and it may use
# <chrono>, whose micro sign has no GBK form).
function(adjustor_utf8_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
