# Benchmark of the picture being edited: Quick Fix, the undo history, turns.
add_executable(bench_document bench_document.cpp)
target_link_libraries(bench_document PRIVATE palvo_core benchmark::benchmark)
palvo_warnings(bench_document)
