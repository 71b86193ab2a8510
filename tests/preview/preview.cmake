# The preview control on the offscreen platform, and the same program on a virtual X display
# (xvfb-run; skipped with a message where it is missing).
kolvex_add_test(preview_control_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/preview_test.cpp
  DEPS kolvex_preview Qt6::Test)
add_test(NAME preview.xvfb.control
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/xvfb.sh $<TARGET_FILE:preview_control_test>)
set_tests_properties(preview.xvfb.control PROPERTIES LABELS "preview;xvfb" SKIP_RETURN_CODE 77
  TIMEOUT 300)
# The print, save and find dialogs, on both platforms.
kolvex_add_test(preview_dialogs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.cpp
  DEPS kolvex_preview Qt6::Test)
add_test(NAME preview.xvfb.dialogs
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/xvfb.sh $<TARGET_FILE:preview_dialogs_test>)
set_tests_properties(preview.xvfb.dialogs PROPERTIES LABELS "preview;xvfb" SKIP_RETURN_CODE 77
  TIMEOUT 300)
