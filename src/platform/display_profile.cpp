#include "platform/display_profile.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace telvarin::platform {

namespace {

struct ConnectionCloser {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

} // namespace

QByteArray DisplayIccProfile(const QByteArray& display) {
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> c(
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber));
    // xcb hands back an error object rather than null when it cannot connect.
    if (!c || xcb_connection_has_error(c.get())) return {};

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return {};
    const xcb_window_t root = screens.data->root;

    static const char kName[] = "_ICC_PROFILE";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 1, sizeof kName - 1, kName), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return {};  // no colour manager ever set one

    // One request for all of it: the length is counted in 32-bit units.
    const uint32_t units = uint32_t(kMaxDisplayProfileBytes / 4);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            c.get(), xcb_get_property(c.get(), 0, root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr),
        &std::free);
    // Unset, not bytes, or longer than we take: no profile.
    if (!reply || reply->format != 8 || reply->bytes_after != 0) return {};
    const int length = xcb_get_property_value_length(reply.get());
    // An ICC profile's header alone is 128 bytes.
    if (length < 128) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

} // namespace telvarin::platform
