# The graphics half of the platform layer: 8-bit text, streams, fonts and text measurement,
# the canvas, bitmaps, icons and pictures, and the headless start.
kolvex_add_test(platform_graphics_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gfx_types_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gfx_ansi_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gfx_stream_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gfx_font_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gfx_canvas_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gfx_bitmap_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gfx_picture_test.cpp
  DEPS kolvex_platform)

add_executable(platform_gfx_headless_helper ${CMAKE_CURRENT_LIST_DIR}/gfx_headless_helper.cpp)
target_link_libraries(platform_gfx_headless_helper PRIVATE kolvex_platform Qt6::Gui)
kolvex_add_test(platform_headless_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_headless_test.cpp
  DEPS kolvex_platform)
add_dependencies(platform_headless_test platform_gfx_headless_helper)
target_compile_definitions(platform_headless_test PRIVATE
  GFX_HEADLESS_HELPER="$<TARGET_FILE:platform_gfx_headless_helper>")
