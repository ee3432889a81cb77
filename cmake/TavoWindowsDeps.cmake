# What the Windows build takes from Debian's sources instead of Debian's Linux packages: SQLite
# from the amalgamation that scripts/windows-deps makes of Debian's sqlite3 source package (with
# that package's compile-time options), GoogleTest from /usr/src/googletest, and the compiler's
# own runtime libraries beside the programs, so that they start under Wine as they are.
# The system's headers without their min and max macros, which the standard library's would meet.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)

set(TAVO_WINDOWS_DEPS "${PROJECT_SOURCE_DIR}/build/windows-deps" CACHE PATH
    "What scripts/windows-deps made")
set(sqlite_folder ${TAVO_WINDOWS_DEPS}/sqlite3)
if(NOT EXISTS ${sqlite_folder}/sqlite3.c)
  message(FATAL_ERROR "no SQLite amalgamation in ${sqlite_folder}: run scripts/install-deps windows")
endif()
file(STRINGS ${sqlite_folder}/sqlite3.defines sqlite_options)
list(TRANSFORM sqlite_options REPLACE "^-D" "")
add_library(tavo_sqlite3 STATIC ${sqlite_folder}/sqlite3.c)
target_include_directories(tavo_sqlite3 SYSTEM PUBLIC ${sqlite_folder})
target_compile_definitions(tavo_sqlite3 PRIVATE ${sqlite_options})
# SQLite's own code is not held to the project's warnings.
set_target_properties(tavo_sqlite3 PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
target_compile_options(tavo_sqlite3 PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS tavo_sqlite3)

if(TAVO_BUILD_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/TavoWindowsLeftOut.cmake)
  set(TAVO_TEST_FILTER_ARGUMENT TEST_FILTER "${TAVO_WINDOWS_TEST_FILTER}")
  # Every test runs while one Wine server lasts (tests/CMakeLists.txt starts and stops it): a
  # program that starts just as the server of the one before shuts down is refused by it.
  set(TAVO_TEST_PROPERTIES FIXTURES_REQUIRED wine_server)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Newer googletest sources name their targets GTest::... themselves.
  foreach(library gtest gtest_main gmock)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
endif()

# The compiler's runtime DLLs, copied beside the programs.
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                  OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${runtime_path}")
    message(FATAL_ERROR "the compiler has no ${runtime}")
  endif()
  file(COPY ${runtime_path} DESTINATION ${CMAKE_BINARY_DIR}/bin)
endforeach()
