// Measures, from outside the program, how long the screen takes to show
// something: it presses a key (XTest) or starts at once, then reads pixels of
// the root window every millisecond until they are what is waited for, and
// prints the milliseconds that took. No toolkit: plain Xlib, so that the
// probe costs the program under test as little as possible.
//
//   screen_probe [--key KEYSYM[+MODIFIER...]] --at X,Y --colour RRGGBB [--tolerance N]
//                [--sharp X,Y,WIDTH [--changed]] [--timeout MS] [--epoch]
//
// --at/--colour: one pixel of the root window must come within the tolerance
// (default 48 per channel) of the colour. --sharp: instead, a row of WIDTH
// pixels from X,Y must hold at least one pixel darker than 40 on every
// channel next to one brighter than 200 (fine detail drawn at full size,
// which a reduced picture smooths away); with --changed, only after the row
// first differs from what it showed before the key (a pan moves sharp pixels
// away before new ones come). --epoch prints the moment of the
// match in milliseconds since the epoch instead of the time it took (for a
// start measured from a script). Exit status 0 on a match, 1 on a timeout, 2
// on a usage error.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string key;
    int x = -1, y = -1;
    unsigned long colour = 0;
    bool haveColour = false;
    int tolerance = 48;
    int sharpX = -1, sharpY = -1, sharpWidth = 0;
    bool changed = false;
    int timeoutMs = 20000;
    bool epoch = false;
};

int Usage() {
    std::fprintf(stderr, "usage: screen_probe [--key KEYSYM[+MODIFIER...]] (--at X,Y --colour RRGGBB | --sharp X,Y,W)"
                         " [--tolerance N] [--timeout MS] [--epoch]\n");
    return 2;
}

bool Near(unsigned long pixel, unsigned long want, int tolerance) {
    for (int shift : {16, 8, 0}) {
        const int a = int((pixel >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

bool Dark(unsigned long p) { return ((p >> 16) & 0xFF) < 40 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40; }
bool Bright(unsigned long p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200; }

// Presses and releases a chord such as "Alt_L+1": keysym names joined by "+",
// the modifiers (Shift_L, Alt_L, Control_L) first, as the keyboard would.
bool PressKey(Display* d, const std::string& chord) {
    std::vector<KeyCode> codes;
    std::size_t start = 0;
    while (start <= chord.size()) {
        const std::size_t plus = chord.find('+', start);
        const std::string name = chord.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        const KeySym sym = XStringToKeysym(name.c_str());
        if (sym == NoSymbol) return false;
        codes.push_back(XKeysymToKeycode(d, sym));
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    // Modifiers are named first, the key last: pressed in that order,
    // released in the other.
    for (KeyCode c : codes) XTestFakeKeyEvent(d, c, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
    XFlush(d);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--key") {
            const char* v = next();
            if (!v) return Usage();
            o.key = v;
        } else if (a == "--at") {
            const char* v = next();
            if (!v || std::sscanf(v, "%d,%d", &o.x, &o.y) != 2) return Usage();
        } else if (a == "--colour") {
            const char* v = next();
            if (!v) return Usage();
            o.colour = std::strtoul(v, nullptr, 16);
            o.haveColour = true;
        } else if (a == "--tolerance") {
            const char* v = next();
            if (!v) return Usage();
            o.tolerance = std::atoi(v);
        } else if (a == "--sharp") {
            const char* v = next();
            if (!v || std::sscanf(v, "%d,%d,%d", &o.sharpX, &o.sharpY, &o.sharpWidth) != 3) return Usage();
        } else if (a == "--timeout") {
            const char* v = next();
            if (!v) return Usage();
            o.timeoutMs = std::atoi(v);
        } else if (a == "--changed") {
            o.changed = true;
        } else if (a == "--epoch") {
            o.epoch = true;
        } else {
            return Usage();
        }
    }
    const bool byColour = o.haveColour && o.x >= 0;
    const bool bySharpness = o.sharpWidth > 0;
    if (byColour == bySharpness) return Usage();

    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "screen_probe: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(d);
    // The row as it is before the key, when a change is waited for first.
    std::vector<unsigned long> before;
    if (bySharpness && o.changed) {
        if (XImage* img = XGetImage(d, root, o.sharpX, o.sharpY, unsigned(o.sharpWidth), 1, AllPlanes, ZPixmap)) {
            for (int x = 0; x < o.sharpWidth; ++x) before.push_back(XGetPixel(img, x, 0));
            XDestroyImage(img);
        }
    }
    const auto t0 = Clock::now();
    if (!o.key.empty() && !PressKey(d, o.key)) {
        std::fprintf(stderr, "screen_probe: unknown key %s\n", o.key.c_str());
        return 2;
    }
    const auto deadline = t0 + std::chrono::milliseconds(o.timeoutMs);
    for (;;) {
        bool match = false;
        if (byColour) {
            XImage* img = XGetImage(d, root, o.x, o.y, 1, 1, AllPlanes, ZPixmap);
            if (img) {
                match = Near(XGetPixel(img, 0, 0), o.colour, o.tolerance);
                XDestroyImage(img);
            }
        } else {
            XImage* img = XGetImage(d, root, o.sharpX, o.sharpY, unsigned(o.sharpWidth), 1, AllPlanes, ZPixmap);
            if (img && !before.empty()) {
                bool same = true;
                for (int x = 0; x < o.sharpWidth && same; ++x) same = XGetPixel(img, x, 0) == before[size_t(x)];
                if (!same) before.clear();  // changed: from now on sharpness is what counts
            }
            if (img && before.empty()) {
                for (int x = 1; x < o.sharpWidth && !match; ++x) {
                    const unsigned long a = XGetPixel(img, x - 1, 0), b = XGetPixel(img, x, 0);
                    match = (Dark(a) && Bright(b)) || (Bright(a) && Dark(b));
                }
            }
            if (img) XDestroyImage(img);
        }
        const auto now = Clock::now();
        if (match) {
            if (o.epoch) {
                const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch());
                std::printf("%lld\n", static_cast<long long>(since.count()));
            } else {
                std::printf("%.1f\n", std::chrono::duration<double, std::milli>(now - t0).count());
            }
            XCloseDisplay(d);
            return 0;
        }
        if (now > deadline) {
            std::fprintf(stderr, "screen_probe: timed out\n");
            XCloseDisplay(d);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
