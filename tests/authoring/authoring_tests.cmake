# The tests of what game authors use: playing games from recordings and their screenshots (the
# authoring GUI tests run Quendalore and the screenshot game as programs of their own), and the
# runtime as an installed package: the example game built through find_package against an
# installation in a temporary prefix, and the Debian package listed and unpacked with dpkg -x.
if(TARGET authoring_gui_tests)
  target_compile_definitions(authoring_gui_tests PRIVATE QUENDALORE="$<TARGET_FILE:quendalore>"
    SCREENSHOT_GAME="$<TARGET_FILE:screenshot_game>")
  add_dependencies(authoring_gui_tests quendalore screenshot_game)
endif()

# The package tests read the build folder that the whole suite was built in. Not under the
# sanitizers: an installed library built with them would need them in every game that links it.
if(NOT KESTRUM_SANITIZE)
  foreach(test installed_example debian_package)
    add_test(NAME authoring.${test}
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/authoring/${test}_test.sh ${PROJECT_BINARY_DIR}
              ${PROJECT_SOURCE_DIR})
    set_tests_properties(authoring.${test} PROPERTIES TIMEOUT 600
      ENVIRONMENT "KESTRUM_HEADLESS=1;SDL_AUDIODRIVER=dummy")
  endforeach()
endif()
