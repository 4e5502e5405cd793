# The one warning list of every target, the tools' own builds included. CUBEFALL_WERROR (CI)
# makes them errors.
set(CUBEFALL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)
if(CUBEFALL_WERROR)
  list(APPEND CUBEFALL_WARNINGS -Werror)
endif()
