#pragma once
// The display's colour profile, as colour managers publish it on X11: the ICC
// profile in the root window's _ICC_PROFILE property, the convention colour
// managers follow (colord, xiccd and dispwin set it). Only the
// default screen's is read (_ICC_PROFILE, not the per-monitor _ICC_PROFILE_n).
//
// Empty when there is no X11 display to ask (a Wayland session without
// Xwayland, the offscreen platform of tests), when no profile is set, or when
// the property is not a byte array of a plausible profile's size: the display
// then counts as sRGB (colour/display_colour_stage.h).
//
// Opens a connection of its own to $DISPLAY (or `display` when given) and
// closes it again; a few milliseconds. Any thread.

#include <QByteArray>

namespace telvarin::platform {

// Profiles larger than this are refused (real ones hold a few kilobytes; a
// large table-based one a megabyte or two).
inline constexpr qsizetype kMaxDisplayProfileBytes = qsizetype(16) << 20;

QByteArray DisplayIccProfile(const QByteArray& display = {});

} // namespace telvarin::platform
