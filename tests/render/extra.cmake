# Screenshot tests draw through OpenGL, so they need a display: run them in a virtual X server. The
# regular test_render run skips them (no CURBSIDE_DISPLAY_TESTS there).
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND TARGET test_render)
  add_test(NAME render_screenshots
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_render> --gtest_filter=Screenshot.*)
  set_tests_properties(render_screenshots PROPERTIES LABELS display TIMEOUT 300
    # Mesa's driver keeps allocations to process exit; leak reports there are not ours.
    ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
elseif(NOT XVFB_RUN)
  message(STATUS "xvfb-run not found: render screenshot tests are skipped")
endif()
