# The crop, text and card tools: the crop's arithmetic, the placed text's
# rules and the postcard and caption layouts (window-free), and the text
# dialog.
target_sources(palvo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CardLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CropGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextPlacement.cpp
)
target_sources(palvo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ui/EditTextDialog.cpp
)
