# The table preview benchmark: the real pane previewing the large tables of
# scripts/bench-decode, against the server's SELECT *, with peak memory and UI stalls.
add_executable(pane_preview_bench ${CMAKE_SOURCE_DIR}/bench/pane_preview_bench.cpp)
target_link_libraries(pane_preview_bench PRIVATE dravolin_testsupport)
