# Fuzz targets of the self-parsed picture readers, one per reader family.
foreach(family targa pcx sgi psd ppm autodesk pcd cut rla psp eps)
  telvarin_add_fuzzer(NAME readers_${family} SOURCE ${CMAKE_CURRENT_LIST_DIR}/readers_${family}.cpp LIBS telvarin::formats)
endforeach()
