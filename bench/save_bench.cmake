# The saving benchmark: script-mode and server-mode saves of large fixed and dynamic tables
# against the server's own export and the client replaying one-row INSERT statements.
add_executable(save_bench ${CMAKE_SOURCE_DIR}/bench/save_bench.cpp)
target_link_libraries(save_bench PRIVATE dravolin_testsupport)
