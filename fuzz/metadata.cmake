# EXIF: the segment walk with the directory reader, and the carry-over rewrite.
telvarin_add_fuzzer(NAME metadata_scan SOURCE ${CMAKE_CURRENT_LIST_DIR}/metadata_scan.cpp LIBS telvarin_metadata)
telvarin_add_fuzzer(NAME metadata_writeback SOURCE ${CMAKE_CURRENT_LIST_DIR}/metadata_writeback.cpp LIBS telvarin_metadata)
