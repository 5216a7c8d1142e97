# Fuzz targets of the local inputs that other programs of the user control:
# the settings file, the hand-over messages, the file-request socket's frames
# and the file-request block's fields. They run on Qt Core, so they exist only
# where Qt is built: the fuzz-qt preset fuzzes them, ordinary builds replay
# their saved inputs.
if(TELVARIN_BUILD_GUI)
  telvarin_add_fuzzer(NAME local_settings_codec SOURCE ${CMAKE_CURRENT_LIST_DIR}/local_settings_codec.cpp
    LIBS telvarin_platform)
  telvarin_add_fuzzer(NAME local_handover_message SOURCE ${CMAKE_CURRENT_LIST_DIR}/local_handover_message.cpp
    LIBS telvarin_platform)
  telvarin_add_fuzzer(NAME local_request_frames SOURCE ${CMAKE_CURRENT_LIST_DIR}/local_request_frames.cpp
    LIBS telvarin_platform)
  telvarin_add_fuzzer(NAME local_request_area SOURCE ${CMAKE_CURRENT_LIST_DIR}/local_request_area.cpp
    LIBS telvarin_crypto_commands)
endif()
