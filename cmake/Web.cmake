# The page: the game built to WebAssembly by Debian's emscripten (WebGL 1 through the GLES2
# renderer, WebAudio, localStorage). The generated art, font and clips come from a native
# build (CUBEFALL_NATIVE_ASSETS), since the generators must run on the build machine.
# tools/web.sh drives both builds; `./play web` serves the result.

set(CUBEFALL_NATIVE_ASSETS "" CACHE PATH "The assets/ folder of a native build (atlas, font, Audios)")
if(NOT EXISTS "${CUBEFALL_NATIVE_ASSETS}/atlas.json")
  message(FATAL_ERROR "CUBEFALL_NATIVE_ASSETS must name a native build's assets folder (no atlas.json in \"${CUBEFALL_NATIVE_ASSETS}\")")
endif()
set(CUBEFALL_SITE_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the finished page goes")

include(cmake/Warnings.cmake)
# Emscripten 3.1.6 has only <experimental/coroutine> (see platform/core/Coroutine.h).
list(APPEND CUBEFALL_WARNINGS -Wno-deprecated-experimental-coroutine)

# The header-only libraries, each through a folder of its own: /usr/include itself cannot be on
# the path, its C library headers would shadow emscripten's.
set(CUBEFALL_WEB_HEADERS "${CMAKE_BINARY_DIR}/system-headers")
file(MAKE_DIRECTORY "${CUBEFALL_WEB_HEADERS}")
foreach(lib nlohmann stb cereal)
  if(NOT EXISTS "/usr/include/${lib}")
    message(FATAL_ERROR "/usr/include/${lib} is missing (tools/setup.sh installs it)")
  endif()
  if(NOT EXISTS "${CUBEFALL_WEB_HEADERS}/${lib}")
    file(CREATE_LINK "/usr/include/${lib}" "${CUBEFALL_WEB_HEADERS}/${lib}" SYMBOLIC)
  endif()
endforeach()

# The download is what a phone waits for: the smallest code, optimised across the whole program
# at link time, with the small allocator and without the GL layer's conveniences the renderer
# does not use.
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -flto -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL "-Oz -flto")
set(CUBEFALL_WEB_SIZE_FLAGS -sMALLOC=emmalloc -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sGL_EXTENSIONS_IN_PREFIXED_FORMAT=0 -sGL_EMULATE_GLES_VERSION_STRING_FORMAT=0 -sGL_TRACK_ERRORS=0
  -sBINARYEN_EXTRA_PASSES=--converge -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0 -sDYNAMIC_EXECUTION=0 -sSUPPORT_LONGJMP=0
  -sGL_POOL_TEMP_BUFFERS=0 -sGL_WORKAROUND_SAFARI_GETCONTEXT_BUG=0 -sTEXTDECODER=2 -sSUPPORT_ERRNO=0
  # Only what web/page.js gives the runtime.
  -sINCOMING_MODULE_JS_API=arguments,preRun,print,printErr,setStatus,instantiateWasm,onAbort,locateFile,monitorRunDependencies)

# The game relies on catching (a damaged save must not stop the page); no threads.
set(CUBEFALL_WEB_FLAGS -fwasm-exceptions)
# The game never asks a std::function or a shared_ptr what it holds: without those queries the
# library keeps no type names for every lambda it wraps (several kB of the download).
list(APPEND CUBEFALL_WEB_FLAGS -D_LIBCPP_NO_RTTI)

function(cubefall_target tgt)
  target_compile_options(${tgt} PRIVATE ${CUBEFALL_WARNINGS} ${CUBEFALL_WEB_FLAGS})
  target_include_directories(${tgt} PUBLIC ${CMAKE_SOURCE_DIR})
  target_include_directories(${tgt} SYSTEM PUBLIC "${CUBEFALL_WEB_HEADERS}")
endfunction()

include(cmake/GameLibraries.cmake)

file(GLOB GLES2_SRC CONFIGURE_DEPENDS platform/gles2/*.cpp)
file(GLOB WEB_SRC CONFIGURE_DEPENDS platform/web/*.cpp)
add_library(cubefall_web_platform STATIC ${GLES2_SRC} ${WEB_SRC} platform/stb/StbImpl.cpp)
cubefall_target(cubefall_web_platform)
target_link_libraries(cubefall_web_platform PUBLIC cubefall_platform)

# A build whose profiles name the game's functions (bench/web/start-profile.mjs reads them).
option(CUBEFALL_WEB_PROFILING "Keep function names in the wasm for the browser's profiler" OFF)
if(CUBEFALL_WEB_PROFILING)
  list(APPEND CUBEFALL_WEB_SIZE_FLAGS --profiling-funcs)
endif()

# The font, atlas and sprite tables in a form the page reads without parsing text.
find_program(CUBEFALL_NODE node REQUIRED)
set(font_table "${CMAKE_BINARY_DIR}/gen/font.bin")
add_custom_command(OUTPUT "${font_table}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/gen"
  COMMAND "${CUBEFALL_NODE}" "${CMAKE_SOURCE_DIR}/web/font-table.mjs" "${CUBEFALL_NATIVE_ASSETS}/font.json" "${font_table}"
  DEPENDS "${CUBEFALL_NATIVE_ASSETS}/font.json" "${CMAKE_SOURCE_DIR}/web/font-table.mjs" "${CMAKE_SOURCE_DIR}/web/table-bytes.mjs"
  COMMENT "The font table for the page"
  VERBATIM)
# The atlas table likewise (web/atlas-table.mjs).
set(atlas_table "${CMAKE_BINARY_DIR}/gen/atlas.bin")
add_custom_command(OUTPUT "${atlas_table}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/gen"
  COMMAND "${CUBEFALL_NODE}" "${CMAKE_SOURCE_DIR}/web/atlas-table.mjs" "${CUBEFALL_NATIVE_ASSETS}/atlas.json" "${atlas_table}"
  DEPENDS "${CUBEFALL_NATIVE_ASSETS}/atlas.json" "${CMAKE_SOURCE_DIR}/web/atlas-table.mjs" "${CMAKE_SOURCE_DIR}/web/table-bytes.mjs"
  COMMENT "The atlas table for the page"
  VERBATIM)
# And the sprite list (web/sprite-table.mjs).
set(sprite_table "${CMAKE_BINARY_DIR}/gen/sprites.bin")
add_custom_command(OUTPUT "${sprite_table}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/gen"
  COMMAND "${CUBEFALL_NODE}" "${CMAKE_SOURCE_DIR}/web/sprite-table.mjs" "${CMAKE_SOURCE_DIR}/assets/sprites.json" "${sprite_table}"
  DEPENDS "${CMAKE_SOURCE_DIR}/assets/sprites.json" "${CMAKE_SOURCE_DIR}/web/sprite-table.mjs" "${CMAKE_SOURCE_DIR}/web/table-bytes.mjs"
  COMMENT "The sprite table for the page"
  VERBATIM)
# The templates as the game expands them (parameters and nested templates resolved), by the
# game's own template code run under node at build time (web/template-pack.cpp), in a compact
# form the page reads without parsing text.
add_executable(cubefall_template_pack web/template-pack.cpp)
cubefall_target(cubefall_template_pack)
target_link_libraries(cubefall_template_pack PRIVATE cubefall_platform)
target_link_options(cubefall_template_pack PRIVATE ${CUBEFALL_WEB_FLAGS} -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
  # Compiled at once from the file: this runtime would fetch it by URL, which node refuses.
  -sWASM_ASYNC_COMPILATION=0)
set_target_properties(cubefall_template_pack PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")
file(GLOB_RECURSE template_files CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/assets"
  "${CMAKE_SOURCE_DIR}/assets/UIPrefabs/*.json" "${CMAKE_SOURCE_DIR}/assets/Pools/*.json" "${CMAKE_SOURCE_DIR}/assets/Scene/*.json")
list(SORT template_files)
set(template_paths "")
set(template_sources "")
foreach(f IN LISTS template_files)
  string(REGEX REPLACE "\\.json$" "" p "${f}")
  list(APPEND template_paths "${p}")
  list(APPEND template_sources "${CMAKE_SOURCE_DIR}/assets/${f}")
endforeach()
set(templates_bundle "${CMAKE_BINARY_DIR}/gen/templates.bin")
add_custom_command(OUTPUT "${templates_bundle}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/gen"
  COMMAND "${CUBEFALL_NODE}" "$<TARGET_FILE:cubefall_template_pack>" "${CMAKE_SOURCE_DIR}/assets" "${templates_bundle}" ${template_paths}
  DEPENDS cubefall_template_pack ${template_sources}
  COMMENT "The templates, expanded, for the page"
  VERBATIM)
add_custom_target(cubefall_tables DEPENDS "${font_table}" "${atlas_table}" "${sprite_table}" "${templates_bundle}")

add_executable(cubefall_web app/WebMain.cpp)
add_dependencies(cubefall_web cubefall_tables)
cubefall_target(cubefall_web)
target_link_libraries(cubefall_web PRIVATE cubefall_app cubefall_web_platform)
target_compile_definitions(cubefall_web PRIVATE CUBEFALL_GENERATED_DIR="/gen")
set_target_properties(cubefall_web PROPERTIES OUTPUT_NAME cubefall SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/out")
# Templates and the small generated tables go into the preloaded package; the atlas, the font
# texture and the clips travel beside it in forms the browser decodes itself (web/package.mjs).
set(gen "${CUBEFALL_NATIVE_ASSETS}")
target_link_options(cubefall_web PRIVATE ${CUBEFALL_WEB_FLAGS} ${CUBEFALL_WEB_SIZE_FLAGS}
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sEXPORTED_FUNCTIONS=_main,_cubefall_report,_cubefall_command,_cubefall_save,_cubefall_back,_cubefall_pause,_cubefall_lock_changed,_cubefall_language,_cubefall_pictures,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,addRunDependency,removeRunDependency
  -sINVOKE_RUN=1 -sEXIT_RUNTIME=0
  "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
  "--preload-file=${atlas_table}@/gen/atlas.bin"
  "--preload-file=${font_table}@/gen/font.bin"
  "--preload-file=${sprite_table}@/gen/sprites.bin"
  "--preload-file=${templates_bundle}@/gen/templates.bin")
set_property(TARGET cubefall_web APPEND PROPERTY LINK_DEPENDS "${atlas_table}" "${font_table}" "${sprite_table}" "${templates_bundle}")

# The finished page: our HTML and host script, the service worker with its file list, the
# manifest and icons, the atlas as lossless WebP and the clips as Ogg Vorbis.
file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
add_custom_target(cubefall_site ALL
  COMMAND "${CUBEFALL_NODE}" "${CMAKE_SOURCE_DIR}/web/package.mjs"
          --code "${CMAKE_BINARY_DIR}/out" --gen "${gen}" --page "${CMAKE_SOURCE_DIR}/web"
          --out "${CUBEFALL_SITE_DIR}"
  DEPENDS cubefall_web ${WEB_PAGE_FILES}
  COMMENT "Packaging the page into ${CUBEFALL_SITE_DIR}"
  VERBATIM)
