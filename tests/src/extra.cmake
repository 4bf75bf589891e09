# Game screenshot tests draw through OpenGL, so they need a display: they run in a virtual X server.
# The regular test_game run skips them (no CURBSIDE_DISPLAY_TESTS there).
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND TARGET test_game)
  add_test(NAME game_screenshots
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_game> --gtest_filter=*Screenshot.*)
  set_tests_properties(game_screenshots PROPERTIES LABELS display TIMEOUT 300
    # Mesa's driver keeps allocations to process exit; leak reports there are not ours.
    ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
elseif(NOT XVFB_RUN)
  message(STATUS "xvfb-run not found: game screenshot tests are skipped")
endif()
