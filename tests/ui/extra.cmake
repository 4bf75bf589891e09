# The interface screenshot draws through OpenGL, so it needs a display: it runs in a virtual X server.
# The regular test_ui run skips it (no CURBSIDE_DISPLAY_TESTS there).
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND TARGET test_ui)
  add_test(NAME ui_screenshots
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_ui> --gtest_filter=UiScreenshot.*)
  set_tests_properties(ui_screenshots PROPERTIES LABELS display TIMEOUT 300
    # Mesa's driver keeps allocations to process exit; leak reports there are not ours.
    ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
elseif(NOT XVFB_RUN)
  message(STATUS "xvfb-run not found: interface screenshot tests are skipped")
endif()
