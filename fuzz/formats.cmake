# Fuzz targets of the picture readers, one per reader family, of the JPEG scan
# index (built over the input, then a part cut with it), and of the
# animation decoders (GIF, WebP).
foreach(target jpeg jpeg_scan_index png tiff gif bmp color webp animation)
  telvarin_add_fuzzer(NAME formats_${target} SOURCE ${CMAKE_CURRENT_LIST_DIR}/formats_${target}.cpp LIBS telvarin::formats)
endforeach()
# The readers of the codecs module, linked in directly.
foreach(target avif heif jxl raw)
  telvarin_add_fuzzer(NAME formats_${target} SOURCE ${CMAKE_CURRENT_LIST_DIR}/formats_${target}.cpp
                      LIBS telvarin::formats telvarin_codecs_objects)
endforeach()
