# Shared build helpers: warnings, sanitizers and the one-library-per-folder rule.

add_library(qm_warnings INTERFACE)
target_compile_options(qm_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> $<$<CXX_COMPILER_ID:Clang>:-Wshadow-uncaptured-local>)
if(QM_WERROR)
  target_compile_options(qm_warnings INTERFACE -Werror)
endif()
if(QM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                      $<$<CXX_COMPILER_ID:Clang>:-fno-sanitize=function>)  # see QM_FUZZ below
  add_link_options(-fsanitize=address,undefined)
endif()
# Hardening of what ships: fortified libc calls (they need the optimiser), a stack protector, and
# relocations resolved and made read-only at start. The sanitizer and fuzz builds check more.
# WebAssembly has none of these: its module is checked when loaded and its code cannot be
# written to, and the web's libc provides no stack guard.
if(NOT QM_SANITIZE AND NOT QM_FUZZ AND NOT EMSCRIPTEN)
  add_compile_options(-fstack-protector-strong
                      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
                      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  # Code and data nothing calls stay out of the program.
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
endif()
# Fuzzing: every library gets coverage instrumentation and the sanitizers; only the fuzz
# targets link libFuzzer's main (fuzz/CMakeLists.txt).
if(QM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QM_FUZZ needs Clang (CXX=clang++ CC=clang)")
  endif()
  # Clang 14's function-type check cannot compile coroutine frames ("Cannot represent a
  # difference across sections"), so it is left out.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -fno-sanitize=function)
  add_link_options(-fsanitize=address,undefined)
endif()

# qm_library(NAME [DEPS ...] [DESKTOP_ONLY file ...] [WEB_DIR dir]): a static library of every
# .cpp in the folder (not recursive). The web build leaves out the DESKTOP_ONLY files and adds
# every .cpp of WEB_DIR; the desktop build leaves WEB_DIR alone.
function(qm_library name)
  cmake_parse_arguments(ARG "" "WEB_DIR" "DEPS;DESKTOP_ONLY" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(EMSCRIPTEN)
    foreach(f ${ARG_DESKTOP_ONLY})
      list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()
    if(ARG_WEB_DIR)
      file(GLOB web_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_WEB_DIR}/*.cpp)
      list(APPEND srcs ${web_srcs})
    endif()
  endif()
  add_library(${name} STATIC ${srcs} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE qm_warnings)
endfunction()

# qm_test_dir(NAME DEPS ...): one GoogleTest executable of every .cpp in the folder.
function(qm_test_dir name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qm_test_support GTest::gtest GTest::gmock qm_warnings)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QM_ASSETS=${CMAKE_SOURCE_DIR}/assets")
endfunction()
