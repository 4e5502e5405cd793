# The game's libraries, one per layer, the same for every build (native and the page):
#   random     the one seedable source (platform/core/Random), on its own so the rules need no scene
#   platform   the scene framework with its headless backend
#   rules      the board and the items as values and pure functions
#   game       the level, the controller, the record and its saving, and the small services
#   views      what shows the game: the board's blocks and effects, the in-game screen, the screens
#   app        the scene assembly and the headless driver
# Each layer's library sees only its own folders and the layers below it: its include path is a
# folder of links to exactly those, so an include that points upwards fails to compile.
# The includer defines cubefall_target() and may add sources to the framework in
# CUBEFALL_PLATFORM_EXTRA.

function(cubefall_layer tgt)
  cmake_parse_arguments(L "" "" "SOURCES;SEES" ${ARGN})
  add_library(${tgt} STATIC ${L_SOURCES})
  set(dir "${CMAKE_BINARY_DIR}/layers/${tgt}")
  foreach(path IN LISTS L_SEES)
    get_filename_component(parent "${dir}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT EXISTS "${dir}/${path}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${path}" "${dir}/${path}" SYMBOLIC)
    endif()
  endforeach()
  target_compile_options(${tgt} PRIVATE ${CUBEFALL_WARNINGS} ${CUBEFALL_WEB_FLAGS})
  target_include_directories(${tgt} PUBLIC "${dir}")
  if(CUBEFALL_WEB_HEADERS)
    target_include_directories(${tgt} SYSTEM PUBLIC "${CUBEFALL_WEB_HEADERS}")
  endif()
endfunction()

set(CUBEFALL_RANDOM_SEES platform/core/Random.h platform/core/Math.h)
cubefall_layer(cubefall_random SOURCES platform/core/Random.cpp SEES ${CUBEFALL_RANDOM_SEES})

file(GLOB PLATFORM_SRC CONFIGURE_DEPENDS platform/core/*.cpp platform/headless/*.cpp)
list(FILTER PLATFORM_SRC EXCLUDE REGEX ".*/core/Random\\.cpp$")
cubefall_layer(cubefall_platform SOURCES ${PLATFORM_SRC} ${CUBEFALL_PLATFORM_EXTRA} SEES platform)
target_link_libraries(cubefall_platform PUBLIC cubefall_random)
if(TARGET nlohmann_json::nlohmann_json)
  target_link_libraries(cubefall_platform PUBLIC nlohmann_json::nlohmann_json)
endif()

file(GLOB RULES_SRC CONFIGURE_DEPENDS board/*.cpp items/*.cpp)
cubefall_layer(cubefall_rules SOURCES ${RULES_SRC} SEES board items ${CUBEFALL_RANDOM_SEES})
target_link_libraries(cubefall_rules PUBLIC cubefall_random)

file(GLOB GAME_SRC CONFIGURE_DEPENDS game/*.cpp support/*.cpp audio/*.cpp ads/*.cpp)
cubefall_layer(cubefall_game SOURCES ${GAME_SRC} SEES game support audio ads board items platform)
target_link_libraries(cubefall_game PUBLIC cubefall_platform cubefall_rules)

file(GLOB VIEWS_SRC CONFIGURE_DEPENDS presentation/*.cpp screens/*.cpp)
cubefall_layer(cubefall_views SOURCES ${VIEWS_SRC} SEES presentation screens game support audio ads board items platform)
target_link_libraries(cubefall_views PUBLIC cubefall_game)

# Entry points are the executables' own.
file(GLOB APP_SRC CONFIGURE_DEPENDS app/*.cpp)
list(FILTER APP_SRC EXCLUDE REGEX ".*/(main|DesktopMain|NoDesktop|WebMain)\\.cpp$")
add_library(cubefall_app STATIC ${APP_SRC})
cubefall_target(cubefall_app)
target_link_libraries(cubefall_app PUBLIC cubefall_views)
if(TARGET cubefall_data)
  add_dependencies(cubefall_app cubefall_data)
endif()
