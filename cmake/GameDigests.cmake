# Which game's data this build is for. At start-up the engine compares the first 8192 bytes of
# five data files (GAME.ini, BGM.ini, BGM.dat, SE.dat, graphic.bin) with digests it holds
# (src/gamefiles/data_digests.h, whose defaults are the sample game's). MOVRA_GAME_DIR names a
# game folder instead: its digests are taken from its files while the build is configured, by
# tools/print_digests built on its own in <build>/game-digests, which finds each file exactly
# as the start-up check does (a file of the folder, then the archives archive.ini lists, then
# the loose folders). The digests are those of the files when the build was configured:
# after the game's data changes, configure again.
set(MOVRA_GAME_DIR "" CACHE PATH
    "Game folder whose data files this build accepts (empty: the sample game)")

if(MOVRA_GAME_DIR)
  if(NOT IS_DIRECTORY "${MOVRA_GAME_DIR}")
    message(FATAL_ERROR "MOVRA_GAME_DIR: ${MOVRA_GAME_DIR} is not a folder")
  endif()

  set(digest_build ${CMAKE_BINARY_DIR}/game-digests)
  if(NOT EXISTS ${digest_build}/CMakeCache.txt)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/cmake/digest_tool -B ${digest_build}
              -G ${CMAKE_GENERATOR} -DCMAKE_BUILD_TYPE=Release
              -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
              "-DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}"
      RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
      file(REMOVE ${digest_build}/CMakeCache.txt)
      message(FATAL_ERROR "MOVRA_GAME_DIR: the digest program could not be configured:\n${output}")
    endif()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${digest_build}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "MOVRA_GAME_DIR: the digest program could not be built:\n${output}")
  endif()

  # One line per file, in the check's order: its name, then its digest or "(not found)".
  execute_process(COMMAND ${digest_build}/print_digests "${MOVRA_GAME_DIR}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(missing "")
  set(found 0)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([A-Za-z]+\\.[a-z]+) +([0-9a-f]+|\\(not found\\))$")
      continue()
    endif()
    set(file ${CMAKE_MATCH_1})
    set(digest ${CMAKE_MATCH_2})
    if(digest STREQUAL "(not found)")
      list(APPEND missing ${file})
      continue()
    endif()
    string(TOUPPER ${file} setting)
    string(REPLACE "." "_" setting ${setting})
    set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/gamefiles/data_digest.cpp APPEND PROPERTY
                 COMPILE_DEFINITIONS ENGINE_DIGEST_${setting}="${digest}")
    math(EXPR found "${found} + 1")
    message(STATUS "Data digest of ${file}: ${digest}")
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR
      "MOVRA_GAME_DIR: the game folder ${MOVRA_GAME_DIR} has no ${missing}. The start-up "
      "check reads each of GAME.ini, BGM.ini, BGM.dat, SE.dat and graphic.bin as a file of "
      "the folder, as a member of an archive that the folder's archive.ini lists, or from one "
      "of its loose folders graph, se, voice and bgm.")
  endif()
  if(NOT found EQUAL 5)
    message(FATAL_ERROR "MOVRA_GAME_DIR: the digest program gave no digests:\n${listing}${errors}")
  endif()
endif()
