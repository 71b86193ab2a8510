# Graphic objects and the recording surface: byte forms, recording, composite copies, the page
# stream and its damaged forms, playback and page rendering.
kolvex_add_test(metafile_graphicobjects_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphicobjects_test.cpp
  DEPS kolvex_metafile)
kolvex_add_test(metafile_surface_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/surface_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pagestream_test.cpp
  DEPS kolvex_metafile)
