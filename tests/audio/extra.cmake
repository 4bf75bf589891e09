# The synthesizer's tests live with the audio tests, and the generated test tone must exist before they
# run (it is looked up by name the way the game finds its sounds).
if(TARGET test_audio AND TARGET curbside_synth_lib)
  target_link_libraries(test_audio PRIVATE curbside_synth_lib)
  add_dependencies(test_audio sounds)
endif()
