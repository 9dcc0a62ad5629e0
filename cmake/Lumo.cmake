# Shared build helpers: one library per folder, sources globbed per folder so
# that adding a file needs no CMake edit.

set(LUMO_SOURCE_DIR ${CMAKE_SOURCE_DIR})

add_library(lumo_options INTERFACE)
target_compile_options(lumo_options INTERFACE -Wall -Wextra)
target_compile_definitions(lumo_options INTERFACE
  LUMO_DEFAULT_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
if(LUMO_ENABLE_LOG)
  target_compile_definitions(lumo_options INTERFACE ENABLE_LOG=1)
endif()
if(LUMO_SANITIZE)
  target_compile_options(lumo_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(lumo_options INTERFACE -fsanitize=address,undefined)
endif()

# lumo_library(NAME name DIRS dir... [DEPS target...] [OPTIONAL])
# Builds a static library from the .cpp files directly inside each DIR.
# OPTIONAL: a layer whose folders have no sources yet is skipped.
function(lumo_library)
  cmake_parse_arguments(L "OPTIONAL" "NAME" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir ${L_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources AND L_OPTIONAL)
    return()
  endif()
  if(NOT sources)
    message(FATAL_ERROR "lumo_library ${L_NAME}: no sources in ${L_DIRS}")
  endif()
  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${L_NAME} PUBLIC lumo_options ${L_DEPS})
endfunction()

# lumo_tests(NAME name DIRS dir... [DEPS target...])
# One GoogleTest executable from the .cpp files inside each DIR (under tests/).
function(lumo_tests)
  cmake_parse_arguments(T "" "NAME" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir ${T_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${T_NAME} ${sources})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    LUMO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} lumo_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LUMO_TEST=1")
endfunction()

# lumo_bench(NAME name SOURCES file... [DEPS target...])
function(lumo_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_include_directories(${B_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${B_NAME} PRIVATE ${B_DEPS} benchmark::benchmark)
endfunction()
