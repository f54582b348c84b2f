# The kinds of target that the project has.

# ko_add_layer(<name> [ON <layer below>] SOURCES <file>...) makes the static library ko_<name>.
function(ko_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ON" "SOURCES")
  add_library(ko_${name} STATIC ${arg_SOURCES})
  target_include_directories(ko_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
  if(arg_ON)
    target_link_libraries(ko_${name} PUBLIC ko_${arg_ON})
  endif()
endfunction()

# Each of the following ends in an optional LINK <library>... for what it needs beyond the store and
# its test support: ko_api_test_support brings all layers and the driver of the exported calls.

# ko_add_test(<name> <file>...) makes the program <name>_test, whose cases CTest runs one by one.
function(ko_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK")
  add_executable(${name}_test ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name}_test PRIVATE ${arg_LINK} ko_test_support GTest::gmock_main)
  gtest_discover_tests(${name}_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT 300)
endfunction()

# ko_add_bench(<name>) makes the program <name>_bench from <name>_bench.cc.
function(ko_add_bench name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK")
  add_executable(${name}_bench ${name}_bench.cc ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name}_bench PRIVATE ${arg_LINK} ko_bench_support)
endfunction()

# ko_add_fuzzer(<name>) makes the program <name>_fuzzer from <name>_fuzzer.cc.
function(ko_add_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK")
  add_executable(${name}_fuzzer ${name}_fuzzer.cc ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name}_fuzzer PRIVATE ${arg_LINK} ko_test_support)
  target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
endfunction()
