# The windowed program: the GTK shell, the embedded front end and the executable.
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_program(QUVEL_NPM npm REQUIRED)

# Runs on the build machine: packs ui/dist into a C++ table of brotli-compressed files.
add_executable(quvel_embed_assets tools/embed_assets.cpp)
target_link_libraries(quvel_embed_assets PRIVATE PkgConfig::BROTLIENC)

# The front end is rebuilt when one of its sources changes.
file(GLOB_RECURSE QUVEL_UI_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/ui/src/* ${CMAKE_SOURCE_DIR}/ui/public/*)
list(APPEND QUVEL_UI_SOURCES
  ${CMAKE_SOURCE_DIR}/ui/index.html ${CMAKE_SOURCE_DIR}/ui/package.json
  ${CMAKE_SOURCE_DIR}/ui/package-lock.json ${CMAKE_SOURCE_DIR}/ui/vite.config.js)
set(QUVEL_UI_STAMP ${CMAKE_BINARY_DIR}/ui-dist.stamp)
add_custom_command(OUTPUT ${QUVEL_UI_STAMP}
  COMMAND ${QUVEL_NPM} run build --silent
  COMMAND ${CMAKE_COMMAND} -E touch ${QUVEL_UI_STAMP}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui
  DEPENDS ${QUVEL_UI_SOURCES}
  COMMENT "Building the front end"
  VERBATIM)

# The generated table is rewritten only when its contents change, so that an unchanged
# front end compiles nothing again.
set(QUVEL_ASSETS_SOURCE ${CMAKE_BINARY_DIR}/generated/front_end_assets.cpp)
set(QUVEL_ASSETS_STAMP ${CMAKE_BINARY_DIR}/front-end-assets.stamp)
add_custom_command(OUTPUT ${QUVEL_ASSETS_STAMP}
  BYPRODUCTS ${QUVEL_ASSETS_SOURCE}
  COMMAND quvel_embed_assets ${CMAKE_SOURCE_DIR}/ui/dist ${QUVEL_ASSETS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E touch ${QUVEL_ASSETS_STAMP}
  DEPENDS quvel_embed_assets ${QUVEL_UI_STAMP}
  COMMENT "Embedding the front end"
  VERBATIM)

file(GLOB QUVEL_SHELL_SOURCES CONFIGURE_DEPENDS src/shell/gtk/*.cpp)
add_library(quvel_shell STATIC ${QUVEL_SHELL_SOURCES} ${QUVEL_ASSETS_SOURCE} ${QUVEL_ASSETS_STAMP})
target_link_libraries(quvel_shell PUBLIC quvel_engine PkgConfig::GTK PkgConfig::WEBKIT PkgConfig::FONTCONFIG)

# Read by fontconfig beside the executable (src/shell/gtk/fonts.h).
configure_file(${CMAKE_SOURCE_DIR}/src/shell/gtk/mac-font-names.conf ${CMAKE_BINARY_DIR}/mac-font-names.conf COPYONLY)

add_executable(quvel src/main.cpp src/run.cpp)
target_link_libraries(quvel PRIVATE quvel_shell)
if(QUVEL_STANDIN_TARGETS)
  add_dependencies(quvel ${QUVEL_STANDIN_TARGETS})
endif()
