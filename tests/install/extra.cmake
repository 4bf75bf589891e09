# The installed game runs on its own: `cmake --install` into a scratch prefix, then a short headless run
# from there with the working directory outside both trees and, where a private mount namespace is
# allowed, with the source and build trees hidden behind empty mounts.
if(TARGET curbside)
  add_test(NAME install_runs_headless
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -P ${CMAKE_CURRENT_LIST_DIR}/RunInstalled.cmake)
  set_tests_properties(install_runs_headless PROPERTIES LABELS scenario TIMEOUT 300)
endif()
