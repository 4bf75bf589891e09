# The tuning pictures' tests: the telemetry reader, the plot's layout and the car sheet's pieces.
if(TARGET curbside_tuning_lib)
  curbside_test(test_tuning tuning DEPS curbside_tuning_lib)
endif()
