# Benchmarks of the picture library: thumbnail fill times and the grid's
# screenshot for the documentation.
add_executable(bench_thumbnails bench_thumbnails.cpp)
target_link_libraries(bench_thumbnails PRIVATE palvo_ui)
palvo_warnings(bench_thumbnails)

add_executable(bench_library_screenshot bench_library_screenshot.cpp)
target_link_libraries(bench_library_screenshot PRIVATE palvo_ui)
palvo_warnings(bench_library_screenshot)

# The Get Pictures dialog on a folder of camera photos, against the main grid.
add_executable(bench_getpix bench_getpix.cpp)
target_link_libraries(bench_getpix PRIVATE palvo_ui)
palvo_warnings(bench_getpix)

# The record of sent pictures at 100,000 entries, and the window's stall on
# a folder with it.
add_executable(bench_sent bench_sent.cpp)
target_link_libraries(bench_sent PRIVATE palvo_ui benchmark::benchmark GTest::gtest Qt6::Test)
target_include_directories(bench_sent PRIVATE ${PROJECT_SOURCE_DIR}/tests)
palvo_warnings(bench_sent)
