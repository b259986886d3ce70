# The browser build (Debian's Emscripten): the same targets as on the desktop, with the libraries the
# game links compiled for the browser by scripts/web-libs.sh (CS_WEB_LIBS_FILE names their folders) and
# the header-only ones used from their Debian packages as they are.
if(NOT CS_WEB_LIBS_FILE OR NOT EXISTS "${CS_WEB_LIBS_FILE}")
  message(FATAL_ERROR "The web build needs -DCS_WEB_LIBS_FILE=FILE from scripts/web-libs.sh (./web.sh does both)")
endif()
include("${CS_WEB_LIBS_FILE}")

# Older toolchain library: C++20 names it still keeps elsewhere (see web/compat). Its compiler notes at
# every co_await that the std::experimental coroutine names are going away; this library has no others.
add_compile_options("SHELL:-isystem ${CMAKE_SOURCE_DIR}/web/compat" -fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

function(cs_web_library target prefix lib)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${prefix}/lib/${lib}"
    INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()

# Debian's header-only packages live under /usr/include beside the host's C headers, which must not
# reach the browser compiler: link each package's folder alone into the build tree.
set(host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${host_headers}")
foreach(dir nlohmann glm stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/setup.sh installs it)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${host_headers}/${dir}" SYMBOLIC)
endforeach()

add_library(cs_host_headers INTERFACE)
target_compile_options(cs_host_headers INTERFACE "SHELL:-isystem ${host_headers}")
add_library(nlohmann_json::nlohmann_json ALIAS cs_host_headers)
add_library(glm::glm ALIAS cs_host_headers)
add_library(cs_stb INTERFACE)
target_compile_options(cs_stb INTERFACE "SHELL:-isystem ${host_headers}/stb")
target_link_libraries(cs_stb INTERFACE cs_host_headers)
add_library(stb ALIAS cs_stb)

cs_web_library(cs_web_freetype "${CS_WEB_FREETYPE_DIR}" libfreetype.a "${CS_WEB_FREETYPE_DIR}/include/freetype2")
cs_web_library(cs_web_harfbuzz "${CS_WEB_HARFBUZZ_DIR}" libharfbuzz.a "${CS_WEB_HARFBUZZ_DIR}/include/harfbuzz")
set_property(TARGET cs_web_harfbuzz PROPERTY INTERFACE_LINK_LIBRARIES cs_web_freetype)
cs_web_library(cs_web_fribidi "${CS_WEB_FRIBIDI_DIR}" libfribidi.a "${CS_WEB_FRIBIDI_DIR}/include/fribidi")
cs_web_library(cs_web_sqlite "${CS_WEB_SQLITE_DIR}" libsqlite3.a "${CS_WEB_SQLITE_DIR}/include")
add_library(PkgConfig::FREETYPE ALIAS cs_web_freetype)
add_library(PkgConfig::HARFBUZZ ALIAS cs_web_harfbuzz)
add_library(PkgConfig::FRIBIDI ALIAS cs_web_fribidi)
add_library(SQLite::SQLite3 ALIAS cs_web_sqlite)

# Window, GL, audio and threads come with the toolchain: WebGL 2 behind the GLES 3 headers, OpenAL on
# Web Audio, and no threads (nothing to link).
add_library(cs_web_gl INTERFACE)
target_link_options(cs_web_gl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(cs_web_al INTERFACE)
target_link_options(cs_web_al INTERFACE -lopenal)
add_library(cs_web_none INTERFACE)
add_library(PkgConfig::GLES ALIAS cs_web_gl)
add_library(PkgConfig::EGL ALIAS cs_web_gl)
add_library(PkgConfig::GLFW ALIAS cs_web_none)
add_library(PkgConfig::OPENAL ALIAS cs_web_al)
add_library(Threads::Threads ALIAS cs_web_none)
