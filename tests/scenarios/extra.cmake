# The game scene drawn through OpenGL needs a display: run it in a virtual X server. The regular
# test_scenarios run skips it (no CURBSIDE_DISPLAY_TESTS there).
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND TARGET test_scenarios)
  add_test(NAME game_scene_screenshots
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_scenarios> --gtest_filter=GameScreenshot.*:DamageScreenshot.*:EffectsScreenshot.*)
  set_tests_properties(game_scene_screenshots PROPERTIES LABELS display TIMEOUT 300
    ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
endif()
# The dashboard at several window sizes, up to 2560×1440, so the virtual screen is that large.
if(XVFB_RUN AND TARGET test_scenarios)
  add_test(NAME dashboard_screenshots
    COMMAND ${XVFB_RUN} -a -s "-screen 0 2560x1440x24" $<TARGET_FILE:test_scenarios> --gtest_filter=DashboardScreenshot.*)
  set_tests_properties(dashboard_screenshots PROPERTIES LABELS display TIMEOUT 600
    ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
endif()
if(XVFB_RUN AND TARGET test_scenarios)
  add_test(NAME menu_screenshots
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_scenarios> --gtest_filter=MenuScreenshot.*)
  set_tests_properties(menu_screenshots PROPERTIES LABELS display TIMEOUT 300
    ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
endif()
if(XVFB_RUN AND TARGET test_scenarios)
  add_test(NAME ads_screenshots
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_scenarios> --gtest_filter=AdsScreenshot.*)
  set_tests_properties(ads_screenshots PROPERTIES LABELS display TIMEOUT 300
    ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
endif()
# The on-screen controls on a 2400×1080 phone screen.
if(XVFB_RUN AND TARGET test_scenarios)
  add_test(NAME mobile_screenshots
    COMMAND ${XVFB_RUN} -a -s "-screen 0 2400x1080x24" $<TARGET_FILE:test_scenarios> --gtest_filter=MobileScreenshot.*)
  set_tests_properties(mobile_screenshots PROPERTIES LABELS display TIMEOUT 300
    ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
endif()
# The look: road detail, sky gradient and visible wheels, with the shots written beside the build.
if(XVFB_RUN AND TARGET test_scenarios)
  add_test(NAME look_screenshots
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_scenarios> --gtest_filter=LookScreenshot.*)
  set_tests_properties(look_screenshots PROPERTIES LABELS display TIMEOUT 300
    ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
endif()
if(XVFB_RUN AND TARGET test_scenarios)
  add_test(NAME settings_screenshots
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_scenarios> --gtest_filter=SettingsScreenshot.*)
  set_tests_properties(settings_screenshots PROPERTIES LABELS display TIMEOUT 300
    ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
endif()
