# curbside_precompile(target [TESTS])
# Nearly every file includes the same standard and fmt headers, and every test file GoogleTest; parsing
# them once instead of once per file is most of an unoptimised build's time. The first library (and the
# first test program) to ask compiles them; every later one reuses that precompiled header, since all
# are compiled with the same options, instead of spending seconds on its own copy.
option(CURBSIDE_PCH "Precompile the common headers of each library and test program" ON)
function(curbside_precompile target)
  if(NOT CURBSIDE_PCH)
    return()
  endif()
  set(headers <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory> <optional>
    <string> <string_view> <unordered_map> <vector> <fmt/format.h>)
  set(kind LIBRARIES)
  if("TESTS" IN_LIST ARGN)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    set(kind TESTS)
  endif()
  # fmt's imported target defines how its headers read (FMT_SHARED): every user of the shared header
  # must see the same definition.
  target_link_libraries(${target} PRIVATE fmt::fmt)
  get_property(owner GLOBAL PROPERTY CURBSIDE_PCH_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY CURBSIDE_PCH_${kind} ${target})
  endif()
endfunction()

# curbside_library_flags(target)
# CURBSIDE_LIBRARY_FLAGS: more compile options for the engine, game and tool libraries only. CI's
# sanitizer pass sets -O1 there: the tests spend nearly all their time in library code and run about three
# times faster, while the test files, which run little code of their own, stay unoptimised and quick to
# compile.
set(CURBSIDE_LIBRARY_FLAGS "" CACHE STRING "More compile options for the libraries (not the test programs)")
function(curbside_library_flags target)
  if(CURBSIDE_LIBRARY_FLAGS)
    separate_arguments(flags UNIX_COMMAND "${CURBSIDE_LIBRARY_FLAGS}")
    target_compile_options(${target} PRIVATE ${flags})
  endif()
endfunction()

# curbside_module(NAME dir DEPS libs...)
# Builds every .cpp under `dir` into a static library `NAME`. A module without sources yet becomes an
# interface library so the rest of the build does not need to know.
function(curbside_module name dir)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
    curbside_library_flags(${name})
    curbside_precompile(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# curbside_test(NAME dir DEPS libs...)
# One GoogleTest executable per test folder; every TEST is its own CTest case.
function(curbside_test name dir)
  cmake_parse_arguments(T "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  # Test files share fixture, constant and enumerator names in their anonymous namespaces too freely
  # to be batched; the libraries are, which is where most of the shared headers' cost is.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock pthread)
  curbside_precompile(${name} TESTS)
  if(CURBSIDE_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # With the headers precompiled, GCC 12 reports `std::string(dir) + "/file"` in test bodies as a copy
    # out of bounds or overflowing, false alarms later GCCs no longer raise; the sanitizer pass checks
    # real bounds.
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
  curbside_link_whole(${name})
  target_compile_definitions(${name} PRIVATE
    CURBSIDE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CURBSIDE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}"
    ENVIRONMENT "CURBSIDE_CONTENT=${PROJECT_SOURCE_DIR}/content")
endfunction()

# Components register themselves by type name from static initialisers, and scenes may name a component
# that no code references; link every project library whole so the linker never drops such a file.
set(CURBSIDE_LIBRARIES engine_math engine_core engine_physics engine_render engine_platform engine_input
  engine_ui engine_audio engine_sdk curbside_game)
function(curbside_link_whole target)
  set(present)
  foreach(lib ${CURBSIDE_LIBRARIES})
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        list(APPEND present ${lib})
      endif()
    endif()
  endforeach()
  if(present)
    string(REPLACE ";" "," libs "${present}")
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${libs}")
  endif()
endfunction()

# Unity builds (-DCMAKE_UNITY_BUILD=ON, as CI does): each library and program compiles its files in
# batches, so the project, Bullet and json headers they share are parsed and their inline code compiled
# once per batch instead of once per file. A file whose file-local names clash with another file's is
# left out with the source property SKIP_UNITY_BUILD_INCLUSION.
if(CMAKE_UNITY_BUILD)
  if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
  endif()
  # A batch includes every file, so GCC takes each file's anonymous-namespace types for a header's.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()
