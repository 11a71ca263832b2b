# The key-loading benchmark: a script save of a log table with five keys loaded by the
# README's recipe, against loading mariadb-dump output of the same table.
add_executable(key_load_bench ${CMAKE_SOURCE_DIR}/bench/key_load_bench.cpp)
target_link_libraries(key_load_bench PRIVATE dravolin_testsupport)
