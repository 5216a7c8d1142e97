# Fuzz targets of the self-parsed picture readers, one per reader family.
foreach(family targa pcx sgi psd ppm autodesk pcd cut rla psp eps)
  telvarin_add_fuzzer(NAME readers_${family} SOURCE ${CMAKE_CURRENT_LIST_DIR}/readers_${family}.cpp LIBS telvarin::formats)
endforeach()
# The metafile player draws with QtGui: only where Qt is built (not in the fuzz preset).
if(TELVARIN_BUILD_GUI)
  telvarin_add_fuzzer(NAME readers_metafile SOURCE ${CMAKE_CURRENT_LIST_DIR}/readers_metafile.cpp
    LIBS telvarin_formats_metafile)
endif()
