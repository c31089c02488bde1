# The web build's page, and the tests that run the wasm game as a process.

# The page, in two builds of one program: the published page (its address gives it display options
# only) and the test page (its address gives it the game's whole command line). Each goes into a
# folder of its own with the shell, ready to serve.
foreach(_page page page-test)
  set(_t digdeep_${_page})
  string(REPLACE "-" "_" _t ${_t})
  add_executable(${_t} app/main.cpp)
  target_compile_options(${_t} PRIVATE ${DD_WARNINGS})
  target_link_libraries(${_t} PRIVATE digdeep_app digdeep_client)
  target_link_options(${_t} PRIVATE ${DD_WEB_PAGE_LINK})
  set_target_properties(${_t} PROPERTIES OUTPUT_NAME digdeep RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${_page})
  file(GLOB _shell CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell/*)
  add_custom_command(TARGET ${_t} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_shell} ${CMAKE_BINARY_DIR}/${_page}/
    COMMENT "The page's shell into ${_page}/")
endforeach()
target_compile_definitions(digdeep_page PRIVATE DD_PUBLISHED_PAGE=1)

# Splits the test sources: files that start the game as a process (they include game_process.hpp)
# leave the wasm test binary; their suites are run by the native test binary against the wasm game.
function(dd_web_split_process_tests var)
  set(_keep "")
  set(_suites "")
  foreach(f ${${var}})
    file(READ ${f} _text)
    if(_text MATCHES "game_process\\.hpp")
      string(REGEX MATCHALL "\nTEST(_F|_P)?\\(([A-Za-z0-9_]+)," _tests "${_text}")
      foreach(t ${_tests})
        string(REGEX REPLACE "\nTEST(_F|_P)?\\(([A-Za-z0-9_]+)," "\\2" s "${t}")
        list(APPEND _suites ${s})
      endforeach()
    else()
      list(APPEND _keep ${f})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _suites)
  set(${var} ${_keep} PARENT_SCOPE)
  set(DD_WEB_PROCESS_SUITES ${_suites} PARENT_SCOPE)
endfunction()

# The wasm game as a command: node runs it, with the real file system (DIGDEEP_GAME_EXE points the
# native tests at it).
set(DD_WEB_GAME_WRAPPER ${CMAKE_BINARY_DIR}/digdeep-node)
file(GENERATE OUTPUT ${DD_WEB_GAME_WRAPPER} CONTENT
"#!/bin/sh
# The wasm game under node, run like the native executable.
exec node --no-experimental-fetch --stack-size=4000 \"$<TARGET_FILE:digdeep>\" \"$@\"
" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(dd_web_native_process_tests)
  set(_native "${DIGDEEP_NATIVE_TESTS}")
  if(NOT _native)
    foreach(d build-ci build)
      if(EXISTS ${CMAKE_SOURCE_DIR}/${d}/digdeep_tests)
        set(_native ${CMAKE_SOURCE_DIR}/${d}/digdeep_tests)
        break()
      endif()
    endforeach()
  endif()
  if(NOT _native)
    message(STATUS "No native digdeep_tests found (set DIGDEEP_NATIVE_TESTS): the process tests against the wasm game are left out")
    return()
  endif()
  message(STATUS "The process tests run ${_native} against the wasm game")
  foreach(s ${DD_WEB_PROCESS_SUITES})
    add_test(NAME wasm_game.${s} COMMAND ${_native} --gtest_filter=${s}.*:*/${s}.* --gtest_brief=1)
    set_tests_properties(wasm_game.${s} PROPERTIES
      ENVIRONMENT "DIGDEEP_GAME_EXE=${DD_WEB_GAME_WRAPPER};DIGDEEP_GAME_UNDER_NODE=1" TIMEOUT 1200)
  endforeach()
endfunction()
