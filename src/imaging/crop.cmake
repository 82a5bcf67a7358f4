# The crop, text and card tools' window-free half: the crop's arithmetic, the
# placed text's rules and the postcard and caption layouts.
target_sources(palvo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CropGeometry.cpp
)
