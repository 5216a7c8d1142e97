# Fuzz targets of the encryption library.
telvarin_add_fuzzer(NAME crypto_open_container
  SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/crypto_open_container.cpp
  LIBS telvarin_crypto)
