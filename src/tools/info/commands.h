#pragma once
// Subcommands of telvarin-info. Each takes its own arguments (after the option
// word, if any) and returns the process exit status. Errors go to standard error.

#include <string>
#include <vector>

namespace telvarin::info {

// telvarin-info FILE...: per file, "FILE: DESCRIPTION WxH" (natural size).
int RunDescribe(const std::vector<std::string>& files);

// telvarin-info --ppm [--scale N] OUT FILE: the decoded pixels as a binary PPM
// (P6, alpha dropped, palette applied; OUT "-" is standard output), through the
// decode path with orientation off: the pixels as stored. --scale 2, 4 or 8
// decodes at that fraction of the size where the format can (JPEG, WebP, the
// JPEG preview of a RAW file; a developed RAW at half size).
int RunPpm(const std::vector<std::string>& args);

// telvarin-info --exif FILE...: the EXIF listing of each picture (a JPEG's
// segment, another format's EXIF block), one tag a line, UTF-8
// (exif_command.cpp).
int RunExif(const std::vector<std::string>& files);

// telvarin-info --frames FILE: one play of an animated picture (GIF, WebP),
// its frame count, canvas, plays and each frame's delay (frames.cpp).
int RunFrames(const std::vector<std::string>& args);

// Writes the usage text: asked for (--help), to standard output with status 0;
// after a usage error, to standard error with status 2.
int Usage(bool asked = false);

} // namespace telvarin::info
