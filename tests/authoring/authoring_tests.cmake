# The tests of what game authors use: playing games from recordings and their screenshots (the
# authoring GUI tests run Quendalore and the screenshot game as programs of their own), and the
# runtime as an installed package: the example game built through find_package against an
# installation in a temporary prefix, and the Debian package listed and unpacked with dpkg -x.
if(TARGET authoring_gui_tests)
  target_compile_definitions(authoring_gui_tests PRIVATE QUENDALORE="$<TARGET_FILE:quendalore>"
    SCREENSHOT_GAME="$<TARGET_FILE:screenshot_game>")
  add_dependencies(authoring_gui_tests quendalore screenshot_game)
endif()
