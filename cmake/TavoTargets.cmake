# Helpers shared by the folders' CMakeLists.

# tavo_object_library(NAME FOLDER...): an object library of the *.cc files of the folders, tests
# (*_test.cc) and programs (*_main.cc) left out.
function(tavo_object_library name)
  set(sources)
  foreach(folder ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cc)
    list(FILTER found EXCLUDE REGEX "_(test|main)\\.cc$")
    # A platform's own files are built for that platform only.
    if(WIN32)
      list(FILTER found EXCLUDE REGEX "_posix\\.cc$")
    else()
      list(FILTER found EXCLUDE REGEX "_win32\\.cc$")
    endif()
    list(APPEND sources ${found})
  endforeach()
  # A folder that holds only headers so far still makes a library its users can link.
  if(NOT sources)
    file(WRITE ${CMAKE_BINARY_DIR}/empty_${name}.cc "")
    set(sources ${CMAKE_BINARY_DIR}/empty_${name}.cc)
  endif()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# tavo_folder_tests(NAME FOLDER [WITHOUT_SUITE] [EXCLUDE FILE...] LIBS...): one test program of
# the folder's *_test.cc files, run by ctest through GoogleTest's discovery. Tests of one folder
# carry its name as label. WITHOUT_SUITE is for a program that links the platform objects itself
# instead of libsuite.so: it gets only the temporary-folder fixture, so that no object is linked
# twice. EXCLUDE leaves out test files that mean nothing on the platform built for.
function(tavo_folder_tests name folder)
  if(NOT TAVO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 arg "WITHOUT_SUITE" "" "EXCLUDE")
  file(GLOB tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*_test.cc)
  # A platform's own tests are built for that platform only.
  if(WIN32)
    list(FILTER tests EXCLUDE REGEX "_posix_test\\.cc$")
  else()
    list(FILTER tests EXCLUDE REGEX "_win32_test\\.cc$")
  endif()
  foreach(excluded ${arg_EXCLUDE})
    list(REMOVE_ITEM tests ${PROJECT_SOURCE_DIR}/${folder}/${excluded})
  endforeach()
  if(NOT tests)
    return()
  endif()
  if(arg_WITHOUT_SUITE)
    set(fixtures tavo_test_files)
  else()
    set(fixtures tavo_test_support)
  endif()
  add_executable(${name} ${tests})
  target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} ${fixtures} GTest::gtest
                        GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${TAVO_TEST_FILTER_ARGUMENT}
                       PROPERTIES LABELS ${name} ENVIRONMENT "TAVO_BIN=${CMAKE_BINARY_DIR}/bin"
                       ${TAVO_TEST_PROPERTIES})
endfunction()

# The store's tests and the script tests run once more on a throwaway PostgreSQL server when the
# server package is present: ctest starts it (scripts/pg-cluster) before them and stops it after
# them, its socket in a folder of this build's own. They carry the label "postgresql".
file(GLOB tavo_initdb /usr/lib/postgresql/*/bin/initdb)
if(tavo_initdb AND TAVO_WITH_POSTGRESQL)
  string(MD5 tavo_build_hash "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${tavo_build_hash}" 0 12 tavo_build_hash)
  set(TAVO_PG_CLUSTER "/tmp/tavo-pg-${tavo_build_hash}")
  set(TAVO_PG_SERVER "postgresql://postgres@/postgres?host=${TAVO_PG_CLUSTER}")
endif()

# tavo_postgresql_cluster(): the tests that start and stop the server, once in the build.
function(tavo_postgresql_cluster)
  if(NOT TAVO_PG_CLUSTER OR NOT TAVO_BUILD_TESTS)
    return()
  endif()
  add_test(NAME postgresql_cluster_start
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/pg-cluster start ${TAVO_PG_CLUSTER})
  add_test(NAME postgresql_cluster_stop
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/pg-cluster stop ${TAVO_PG_CLUSTER})
  set_tests_properties(postgresql_cluster_start PROPERTIES FIXTURES_SETUP postgresql
                       LABELS postgresql)
  set_tests_properties(postgresql_cluster_stop PROPERTIES FIXTURES_CLEANUP postgresql
                       LABELS postgresql)
endfunction()

# tavo_postgresql_tests(TARGET): the test program's tests once more on the server, as NAME.pg.
function(tavo_postgresql_tests target)
  if(NOT TAVO_PG_CLUSTER OR NOT TAVO_BUILD_TESTS)
    return()
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_SUFFIX .pg
                       PROPERTIES LABELS postgresql FIXTURES_REQUIRED postgresql
                       ENVIRONMENT "TAVO_TEST_SERVER=${TAVO_PG_SERVER}")
endfunction()
