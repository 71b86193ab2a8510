# The preview: each program runs on the offscreen platform and once more on a virtual X display
# (xvfb.sh: xvfb-run; skipped with a message where it is missing).
function(kolvex_add_window_test name display_name source)
  kolvex_add_test(${name} SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source}
    DEPS kolvex_preview Qt6::Test MODULE preview)
  add_test(NAME preview.xvfb.${display_name}
    COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/xvfb.sh $<TARGET_FILE:${name}>)
  set_tests_properties(preview.xvfb.${display_name} PROPERTIES LABELS "preview;xvfb"
    SKIP_RETURN_CODE 77 TIMEOUT 300)
endfunction()
# The preview control.
kolvex_add_window_test(preview_control_test control preview_test.cpp)
# The print, save and find dialogs.
kolvex_add_window_test(preview_dialogs_test dialogs dialogs_test.cpp)
# The preview window.
kolvex_add_window_test(preview_form_test form previewform_test.cpp)
# The report's output entry points through the preview's service.
kolvex_add_window_test(preview_reportoutput_test reportoutput reportoutput_test.cpp)
target_link_libraries(preview_reportoutput_test PRIVATE kolvex_data)
