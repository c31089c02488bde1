# The browser build (emscripten). The dependencies come from scripts/web-setup, built from Debian's
# sources into a cache outside the checkout; this file gives them the target names the native build
# gets from find_package, so the rest of the build is the same for both.
option(DIGDEEP_WEB_THREADS "Build the web targets with pthreads (needs a cross-origin isolated page)" ON)
if(DEFINED ENV{DIGDEEP_WEB_CACHE})
  set(_cache "$ENV{DIGDEEP_WEB_CACHE}")
else()
  set(_cache /var/cache/digdeep-web)
endif()
if(DIGDEEP_WEB_THREADS)
  set(DIGDEEP_WEB_DEPS "${_cache}/mt" CACHE PATH "The web dependencies' prefix (scripts/web-setup)")
else()
  set(DIGDEEP_WEB_DEPS "${_cache}/st" CACHE PATH "The web dependencies' prefix (scripts/web-setup)")
endif()
if(NOT EXISTS "${DIGDEEP_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No web dependencies in ${DIGDEEP_WEB_DEPS}: run scripts/web-setup first")
endif()
set(_inc "${DIGDEEP_WEB_DEPS}/include")
set(_lib "${DIGDEEP_WEB_DEPS}/lib")

if(DIGDEEP_WEB_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread)
endif()
# Exceptions are part of the game's error handling (parsers, the store); SIMD128 takes the mesher's
# and the voxel packing's SSE paths.
add_compile_options(-fexceptions -msimd128 -msse2)
add_link_options(-fexceptions)
# clang 14 finds our coroutine shim in std::experimental and says so (the shim is deliberate), and
# EM_ASM blocks name their arguments $0, $1...
list(APPEND DD_WARNINGS -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)

function(dd_web_lib name)
  cmake_parse_arguments(A "" "" "LIBS;INCLUDES;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(_libs "")
  foreach(l ${A_LIBS})
    list(APPEND _libs "${_lib}/lib${l}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${_libs}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${A_INCLUDES}" INTERFACE_INCLUDE_DIRECTORIES "${A_INCLUDES}"
    INTERFACE_COMPILE_DEFINITIONS "${A_DEFINES}")
endfunction()

# libc++ 13 lacks a few C++20 pieces the game uses; the shims fill them in (web builds only).
dd_web_lib(dd_web_compat INCLUDES "${CMAKE_SOURCE_DIR}/platform/compat/web")
dd_web_lib(glm::glm INCLUDES "${_inc}")
dd_web_lib(nlohmann_json::nlohmann_json INCLUDES "${_inc}")
dd_web_lib(fmt::fmt LIBS fmt INCLUDES "${_inc}")
dd_web_lib(zstd::libzstd_shared LIBS zstd INCLUDES "${_inc}")
dd_web_lib(SQLite::SQLite3 LIBS sqlite3 INCLUDES "${_inc}")
dd_web_lib(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath INCLUDES "${_inc}/bullet")
dd_web_lib(GTest::gtest LIBS gtest INCLUDES "${_inc}")
dd_web_lib(GTest::gtest_main LIBS gtest_main)
dd_web_lib(SDL2::SDL2 LIBS SDL2 INCLUDES "${_inc}/SDL2")
dd_web_lib(PkgConfig::IMGUI LIBS imgui INCLUDES "${_inc}/imgui" DEFINES IMGUI_IMPL_OPENGL_ES3)
dd_web_lib(PkgConfig::STB LIBS stb INCLUDES "${_inc}")
# WebGL 2 stands in for epoxy: the shim header maps <epoxy/gl.h> onto GLES 3.0.
dd_web_lib(PkgConfig::EPOXY)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
set_property(TARGET glm::glm APPEND PROPERTY INTERFACE_LINK_LIBRARIES dd_web_compat)
set(SDL2_FOUND ON)
set(EPOXY_FOUND ON)
set(IMGUI_FOUND ON)
set(STB_FOUND ON)

# Link settings. Memory grows as chunks load; the stack holds the mesher's scratch.
set(DD_WEB_LINK -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sTOTAL_STACK=4MB)
if(DIGDEEP_WEB_THREADS)
  # Workers start only when the main thread yields; a pool made up front lets a join on the main
  # thread (scene preparation, the terrain's worker pool) go ahead at once.
  list(APPEND DD_WEB_LINK -sPTHREAD_POOL_SIZE=6 -Wno-pthreads-mem-growth)
endif()
# The node targets (the headless game and the tests) read and write the real file system.
set(DD_WEB_NODE_LINK ${DD_WEB_LINK} -sNODERAWFS=1 -sEXIT_RUNTIME=1)
if(DIGDEEP_WEB_THREADS)
  list(APPEND DD_WEB_NODE_LINK -sENVIRONMENT=node,worker)
else()
  list(APPEND DD_WEB_NODE_LINK -sENVIRONMENT=node)
endif()
# The page: WebGL 2 only, the data folder on IndexedDB, SDL's audio resuming on the first gesture.
set(DD_WEB_PAGE_LINK ${DD_WEB_LINK} -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lidbfs.js
  # SDL's audio resumes the AudioContext on the first gesture through two JS library functions, which
  # a link without emscripten's own SDL port would drop (a file: CMake mangles the '$' in them).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web_sdl_js_functions.json"
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','ccall']"
  "-sEXPORTED_FUNCTIONS=['_main','_dd_web_storage_ready','_dd_web_page_visible']"
  -sINVOKE_RUN=0 -sMODULARIZE=0
  # The UI's fonts, from Debian's fonts-dejavu-core, where the window looks for them.
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
if(DIGDEEP_WEB_THREADS)
  list(APPEND DD_WEB_PAGE_LINK -sENVIRONMENT=web,worker)
else()
  list(APPEND DD_WEB_PAGE_LINK -sENVIRONMENT=web)
endif()
