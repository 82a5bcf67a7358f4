# Tests of the crop, text and card tools.
palvo_add_test(NAME test_crop_geometry SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_crop_geometry.cpp LIBS palvo_core)
palvo_add_test(NAME test_card_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_card_layout.cpp LIBS palvo_core)
palvo_add_test(NAME test_text_placement SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_text_placement.cpp LIBS palvo_core)
palvo_add_test(NAME test_edit_text_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_edit_text_dialog.cpp LIBS palvo_ui WIDGETS)
