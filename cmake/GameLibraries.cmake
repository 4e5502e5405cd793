# The game's three libraries, the same for every build (native and the page): the scene
# framework with its headless backend, the game (one folder per subsystem), and the scene
# assembly with the headless driver. The includer defines cubefall_target() and may add sources
# to the framework in CUBEFALL_PLATFORM_EXTRA.
file(GLOB PLATFORM_SRC CONFIGURE_DEPENDS platform/core/*.cpp platform/headless/*.cpp)
add_library(cubefall_platform STATIC ${PLATFORM_SRC} ${CUBEFALL_PLATFORM_EXTRA})
cubefall_target(cubefall_platform)
if(TARGET nlohmann_json::nlohmann_json)
  target_link_libraries(cubefall_platform PUBLIC nlohmann_json::nlohmann_json)
endif()

file(GLOB GAME_SRC CONFIGURE_DEPENDS
  support/*.cpp board/*.cpp game/*.cpp items/*.cpp presentation/*.cpp
  screens/*.cpp audio/*.cpp ads/*.cpp)
add_library(cubefall_game STATIC ${GAME_SRC})
cubefall_target(cubefall_game)
target_link_libraries(cubefall_game PUBLIC cubefall_platform)

# Entry points are the executables' own.
file(GLOB APP_SRC CONFIGURE_DEPENDS app/*.cpp)
list(FILTER APP_SRC EXCLUDE REGEX ".*/(main|DesktopMain|NoDesktop|WebMain)\\.cpp$")
add_library(cubefall_app STATIC ${APP_SRC})
cubefall_target(cubefall_app)
target_link_libraries(cubefall_app PUBLIC cubefall_game)
if(TARGET cubefall_data)
  add_dependencies(cubefall_app cubefall_data)
endif()
