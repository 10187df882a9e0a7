target_sources(orv_core_tests PRIVATE verinfo_test.cpp)

# A tiny linked program that carries a version record for 1.2.3.4; the tests read it back to see
# that the record survives compiling and linking and lands in its own section.
add_executable(verinfo_fixture_program verinfo_fixture_program.cpp)
target_include_directories(verinfo_fixture_program PRIVATE ${CMAKE_SOURCE_DIR}/src)
add_dependencies(orv_core_tests verinfo_fixture_program)
target_compile_definitions(orv_core_tests PRIVATE
  ORV_VERINFO_FIXTURE_PROGRAM="$<TARGET_FILE:verinfo_fixture_program>")
