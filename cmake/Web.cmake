# The web build (configured with emcmake, see `make web`): the same game for a browser, linked
# against the libraries scripts/web-deps.sh builds from Debian's sources into QM_WEB_DEPS.
# Emscripten's own ports download at build time and are not used.
set(QM_WEB_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "Prefix of the web libraries (scripts/web-deps.sh)")
if(NOT EXISTS "${QM_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${QM_WEB_DEPS}: run scripts/web-deps.sh (make web does)")
endif()
set(QM_BUILD_TESTS OFF CACHE BOOL "" FORCE)  # the tests run on the desktop; the browser tests drive the page
set(QM_BUILD_BENCH OFF CACHE BOOL "" FORCE)
list(APPEND CMAKE_PREFIX_PATH "${QM_WEB_DEPS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${QM_WEB_DEPS}")

# Each library as one imported target of the name the desktop build uses.
function(qm_web_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;DEPS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(lib ${ARG_LIBS})
    list(APPEND files "${QM_WEB_DEPS}/lib/${lib}")
  endforeach()
  target_link_libraries(${target} INTERFACE ${files} ${ARG_DEPS})
  target_include_directories(${target} INTERFACE "${QM_WEB_DEPS}/include" "${QM_WEB_DEPS}/include/SDL2")
endfunction()
qm_web_library(SDL2::SDL2 LIBS libSDL2.a)
qm_web_library(Freetype::Freetype LIBS libfreetype.a)
qm_web_library(SDL2_image::SDL2_image LIBS libSDL2_image.a DEPS SDL2::SDL2)
qm_web_library(SDL2_ttf::SDL2_ttf LIBS libSDL2_ttf.a DEPS SDL2::SDL2 Freetype::Freetype)
qm_web_library(SDL2_mixer::SDL2_mixer LIBS libSDL2_mixer.a DEPS SDL2::SDL2)
qm_web_library(OpenSSL::Crypto LIBS libcrypto.a)
# nlohmann/json is header-only: web-deps.sh copies Debian's headers into the prefix, so that no
# header of the host's own /usr/include reaches the web compiler.
qm_web_library(nlohmann_json::nlohmann_json)
# Headers the web compiler's C++ library lacks (cmake/web/include).
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web/include")
# Its compiler takes the coroutines of that library but says they are deprecated.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The engine's tasks hand over between coroutines by symmetric transfer, which the compiler
# lowers to tail calls: the module needs WebAssembly's tail calls (Chrome 112, Firefox 121,
# Safari 18.2 and later; the page says so in an older browser).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
