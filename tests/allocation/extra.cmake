# Heap allocations counted by replacing operator new, so each such test is a binary of its own: the
# replacement would count for every other test linked with it.
if(TARGET curbside_game)
  add_executable(test_car_step_allocation ${CMAKE_CURRENT_LIST_DIR}/CarStepAllocationTest.cpp)
  target_link_libraries(test_car_step_allocation PRIVATE curbside_game curbside_engine
    GTest::gtest GTest::gtest_main pthread)
  curbside_link_whole(test_car_step_allocation)
  target_compile_definitions(test_car_step_allocation PRIVATE CURBSIDE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(test_car_step_allocation DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit
    ENVIRONMENT "CURBSIDE_CONTENT=${PROJECT_SOURCE_DIR}/content")
endif()
