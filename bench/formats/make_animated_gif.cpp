// Writes an animated GIF for the animation figures: FRAMES frames of W x H,
// each a pattern of bars that moves by 8 pixels a frame (every pixel changes
// from one frame to the next), 40 ms each, looping for ever.
//
// usage: make_animated_gif OUT [W H FRAMES]
#include <gif_lib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_animated_gif OUT [W H FRAMES]\n");
        return 2;
    }
    const int w = argc > 4 ? std::atoi(argv[2]) : 1920, h = argc > 4 ? std::atoi(argv[3]) : 1080;
    const int frames = argc > 4 ? std::atoi(argv[4]) : 100;
    int error = 0;
    GifFileType* gif = EGifOpenFileName(argv[1], false, &error);
    if (!gif) return 1;
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {GifByteType(i), GifByteType(255 - i), GifByteType((i * 7) & 255)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_ERROR) return 1;
    unsigned char loop[3] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
    std::vector<GifPixelType> row(static_cast<size_t>(w));
    for (int f = 0; f < frames; ++f) {
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 4, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        if (EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_ERROR) return 1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) row[static_cast<size_t>(x)] = GifPixelType(((x + 8 * f) / 16 + y / 16) & 255);
            if (EGifPutLine(gif, row.data(), w) == GIF_ERROR) return 1;
        }
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_ERROR ? 1 : 0;
}
