// The program's version record, found by FileVersionString in the program file.
// Marker and layout: app/file_version.cpp. The array is kept by the linker even
// though nothing refers to it.

#ifndef TELVARIN_FILE_VERSION
#error "TELVARIN_FILE_VERSION must be defined by the build"
#endif

[[gnu::used]] static const char kVersionRecord[] =
    "\x01TVR-VERSION-REC\x02\x03"
    "CompanyName\0Telvarin\0"
    "FileDescription\0Telvarin Graphic Viewer\0"
    "FileVersion\0" TELVARIN_FILE_VERSION "\0"
    "ProductName\0Telvarin Graphic Viewer\0"
    "ProductVersion\0" TELVARIN_FILE_VERSION "\0";  // the literal's own NUL ends the record
