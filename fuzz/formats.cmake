# Fuzz targets of the picture readers, one per reader family, and of the
# animation decoders (GIF, WebP).
foreach(target jpeg png tiff gif bmp color webp avif heif jxl raw animation)
  telvarin_add_fuzzer(NAME formats_${target} SOURCE ${CMAKE_CURRENT_LIST_DIR}/formats_${target}.cpp LIBS telvarin::formats)
endforeach()
