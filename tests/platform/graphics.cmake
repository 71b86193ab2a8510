# The graphics half of the platform layer: 8-bit text, streams, fonts and text measurement,
# the canvas, bitmaps, icons and pictures.
kolvex_add_test(platform_graphics_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gfx_ansi_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gfx_stream_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gfx_font_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gfx_canvas_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gfx_bitmap_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gfx_picture_test.cpp
  DEPS kolvex_platform)
