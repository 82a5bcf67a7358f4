# Benchmark of the picture being edited: Quick Fix, the undo history, turns.
add_executable(bench_document bench_document.cpp)
target_link_libraries(bench_document PRIVATE palvo_core benchmark::benchmark)
palvo_warnings(bench_document)

# The main window's event loop while a 24-megapixel photo is turned,
# Quick-Fixed and saved.
add_executable(bench_window_stall bench_window_stall.cpp)
target_link_libraries(bench_window_stall PRIVATE palvo_ui benchmark::benchmark GTest::gtest Qt6::Test)
target_include_directories(bench_window_stall PRIVATE ${PROJECT_SOURCE_DIR}/tests)
palvo_warnings(bench_window_stall)
