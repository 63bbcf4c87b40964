# A game played from a recording, its frames compared with a film that is known to be right:
#   cmake -DGAME=<program> -DRECORDING=<file> -DFRAMES=<folder> -DFILM=<folder>
#         [-DSECONDS=<the longest the game may run, 60>] -P <this file>
# The game runs with KESTRUM_REPLAY=<file> and KESTRUM_CAPTURE=<FILM> (with no display needed:
# SDL's offscreen video driver unless SDL_VIDEODRIVER says otherwise, silent sound), and must end
# by itself, as the recording ends it (a game still running after SECONDS is stopped and the
# test fails). Then every frame-NNNNNN.png in FRAMES must be in FILM with
# the same bytes. Keep only the frames worth checking in FRAMES; to make them (again), replay
# with KESTRUM_CAPTURE=<FRAMES> and keep the ones wanted. The bytes stay the same as long as the
# pixels do and the PNG writer does: a system whose zlib compresses differently needs the frames
# made again.
foreach(required GAME RECORDING FRAMES FILM)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "KestrumReplayTest.cmake needs -D${required}=...")
  endif()
endforeach()

if(NOT DEFINED SECONDS)
  set(SECONDS 60)
endif()

file(GLOB expected RELATIVE "${FRAMES}" "${FRAMES}/frame-*.png")
if(NOT expected)
  message(FATAL_ERROR "${FRAMES} holds no frame-NNNNNN.png to compare with")
endif()

file(REMOVE_RECURSE "${FILM}")
file(MAKE_DIRECTORY "${FILM}")
set(driver offscreen)
if(DEFINED ENV{SDL_VIDEODRIVER})
  set(driver "$ENV{SDL_VIDEODRIVER}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=${driver} SDL_AUDIODRIVER=dummy
          KESTRUM_HEADLESS=1 TMPDIR=${FILM} KESTRUM_REPLAY=${RECORDING} KESTRUM_CAPTURE=${FILM}
          "${GAME}"
  TIMEOUT ${SECONDS}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GAME} ended with ${status} while it replayed ${RECORDING}:\n${output}")
endif()
if(output MATCHES "Kestrum: the replay file [^\n]*")
  message(FATAL_ERROR "${CMAKE_MATCH_0}")
endif()

set(differing "")
foreach(frame IN LISTS expected)
  if(NOT EXISTS "${FILM}/${frame}")
    string(APPEND differing "\n  ${frame} was not shown")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${FRAMES}/${frame}" "${FILM}/${frame}"
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    string(APPEND differing "\n  ${frame} differs")
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "The replay of ${RECORDING} did not show the film in ${FRAMES}:"
                      "${differing}\nWhat it showed is in ${FILM}.")
endif()
list(LENGTH expected count)
message(STATUS "${count} frames shown as in ${FRAMES}")
