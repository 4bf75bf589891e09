# Screenshot runs draw through OpenGL, so each gets its own virtual X server (and time limit); the
# regular test_scenarios run skips them (no CURBSIDE_DISPLAY_TESTS there).
find_program(XVFB_RUN xvfb-run)
function(curbside_screenshot_test name filter screen)
  if(XVFB_RUN AND TARGET test_scenarios)
    add_test(NAME ${name}
      COMMAND ${XVFB_RUN} -a -s "-screen 0 ${screen}x24" $<TARGET_FILE:test_scenarios> --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES LABELS display TIMEOUT 600
      ENVIRONMENT "CURBSIDE_DISPLAY_TESTS=1;CURBSIDE_DRAW_CAPTURED_ONLY=1;LIBGL_ALWAYS_SOFTWARE=1;ASAN_OPTIONS=detect_leaks=0")
  endif()
endfunction()
# One virtual X server per suite, so the suites run side by side and each has its own time limit.
foreach(suite Game Damage Effects Bike)
  string(TOLOWER ${suite} name)
  curbside_screenshot_test(${name}_scene_screenshots ${suite}Screenshot.* 1280x1024)
endforeach()
# The dashboard at several window sizes, up to 2560×1440, so the virtual screen is that large; one
# server per case, so each has its own time limit.
foreach(case DesktopAcceleratingBrakingAndAfterACrash PhoneInMobileModeAcceleratingBrakingAndAfterACrash
               LargeDesktopWindow TheCockpitInstrumentsTurnTheirNeedles)
  curbside_screenshot_test(dashboard_screenshots_${case} DashboardScreenshot.${case} 2560x1440)
endforeach()
curbside_screenshot_test(menu_screenshots MenuScreenshot.* 1280x1024)
curbside_screenshot_test(ads_screenshots AdsScreenshot.* 1280x1024)
curbside_screenshot_test(mobile_screenshots MobileScreenshot.* 2400x1080)
curbside_screenshot_test(settings_screenshots SettingsScreenshot.* 1280x1024)
# The look: road detail, sky gradient and visible wheels, with the shots written beside the build.
curbside_screenshot_test(look_screenshots LookScreenshot.* 1280x1024)
# Every level driven headless by the autopilot (the game binary itself, as a player would start it):
# one case per level so they run in parallel; a case passes when the level is completed without the
# driver having to reset the car.
if(TARGET curbside)
  foreach(level 1 2 3 4 5 6 7 8 9 10 11 12 13 14 16 17 18 19 20)
    add_test(NAME autopilot_level_${level}
      COMMAND $<TARGET_FILE:curbside> --headless --autopilot --level ${level} --dt 0.02
              --data-dir ${CMAKE_CURRENT_BINARY_DIR}/autopilot-data-${level})
    set_tests_properties(autopilot_level_${level} PROPERTIES LABELS scenario TIMEOUT 300
      PASS_REGULAR_EXPRESSION "Autopilot: level ${level} .* completed in [0-9.]+ s, 0 resets"
      ENVIRONMENT "CURBSIDE_CONTENT=${PROJECT_SOURCE_DIR}/content")
  endforeach()
endif()
curbside_screenshot_test(onfoot_screenshots *OnFootScene.*Drawn* 1280x1024)
curbside_screenshot_test(aishow_screenshots AIShowScreenshot.* 640x360)
