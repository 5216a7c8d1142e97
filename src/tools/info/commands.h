#pragma once
// Subcommands of telvarin-info. Each takes its own arguments (after the option
// word, if any) and returns the process exit status. Errors go to standard error.

#include <string>
#include <vector>

namespace telvarin::info {

// telvarin-info FILE...: per file, "FILE: DESCRIPTION WxH" (natural size).
int RunDescribe(const std::vector<std::string>& files);

// telvarin-info --ppm [--scale N] OUT FILE: the decoded pixels as a binary PPM
// (P6, alpha dropped, palette applied; OUT "-" is standard output). --scale 2, 4
// or 8 decodes a JPEG at that fraction of its size.
int RunPpm(const std::vector<std::string>& args);

// telvarin-info --exif FILE...: the EXIF listing of each JPEG, one tag a line,
// UTF-8 (exif_command.cpp).
int RunExif(const std::vector<std::string>& files);

// Writes the usage text: asked for (--help), to standard output with status 0;
// after a usage error, to standard error with status 2.
int Usage(bool asked = false);

} // namespace telvarin::info
