# The long BLOB benchmark: one row with a LONGBLOB of 1 GiB, previewed, stopped and saved in
# script mode, with peak memory above the program's idle size and the saved value loaded
# back and compared.
add_executable(long_blob_bench ${CMAKE_SOURCE_DIR}/bench/long_blob_bench.cpp)
target_link_libraries(long_blob_bench PRIVATE dravolin_testsupport)
