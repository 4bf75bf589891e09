# The game scene drawn through OpenGL needs a display: run it in a virtual X server. The regular
# test_scenarios run skips it (no CURBSIDE_DISPLAY_TESTS there).
find_program(XVFB_RUN xvfb-run)
# One virtual X server per suite, so the suites run side by side and each has its own time limit.
if(XVFB_RUN AND TARGET test_scenarios)
  foreach(suite Game Damage Effects Bike)
    string(TOLOWER ${suite} name)
    add_test(NAME ${name}_scene_screenshots
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_scenarios> --gtest_filter=${suite}Screenshot.*)
    set_tests_properties(${name}_scene_screenshots PROPERTIES LABELS display TIMEOUT 600
      ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endif()
# The dashboard at several window sizes, up to 2560×1440, so the virtual screen is that large; one
# server per case, so each has its own time limit.
if(XVFB_RUN AND TARGET test_scenarios)
  foreach(case DesktopAcceleratingBrakingAndAfterACrash PhoneInMobileModeAcceleratingBrakingAndAfterACrash
               LargeDesktopWindow TheCockpitInstrumentsTurnTheirNeedles)
    add_test(NAME dashboard_screenshots_${case}
      COMMAND ${XVFB_RUN} -a -s "-screen 0 2560x1440x24" $<TARGET_FILE:test_scenarios> --gtest_filter=DashboardScreenshot.${case})
    set_tests_properties(dashboard_screenshots_${case} PROPERTIES LABELS display TIMEOUT 600
      ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
  endforeach()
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
if(XVFB_RUN AND TARGET test_scenarios)
  add_test(NAME settings_screenshots
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_scenarios> --gtest_filter=SettingsScreenshot.*)
  set_tests_properties(settings_screenshots PROPERTIES LABELS display TIMEOUT 300
    ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
endif()
# Every level driven headless by the autopilot (the game binary itself, as a player would start it):
# one case per level so they run in parallel; a case passes when the level is completed without the
# driver having to reset the car.
if(TARGET curbside)
  foreach(level 1 2 3 4 5 6 7 8 9 10 11 12 13 14 16 17)
    add_test(NAME autopilot_level_${level}
      COMMAND $<TARGET_FILE:curbside> --headless --autopilot --level ${level} --dt 0.02
              --data-dir ${CMAKE_CURRENT_BINARY_DIR}/autopilot-data-${level})
    set_tests_properties(autopilot_level_${level} PROPERTIES LABELS scenario TIMEOUT 300
      PASS_REGULAR_EXPRESSION "Autopilot: level ${level} .* completed in [0-9.]+ s, 0 resets"
      ENVIRONMENT "CURBSIDE_CONTENT=${PROJECT_SOURCE_DIR}/content")
  endforeach()
endif()
# On foot in the car park: looking at a car, and just out of it.
if(XVFB_RUN AND TARGET test_scenarios)
  add_test(NAME onfoot_screenshots
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_scenarios> --gtest_filter=*OnFootScene.*Drawn*)
  set_tests_properties(onfoot_screenshots PROPERTIES LABELS display TIMEOUT 300
    ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
endif()
