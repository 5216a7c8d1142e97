#include "formats/metafile/metafile_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include "formats/dib.h"
#include "formats/errors.h"
#include "formats/registry.h"
#include "text/cp1252.h"

namespace telvarin::formats::metafile {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520;   // " EMF"

// A record's parameters; reading past the record's end throws Short, which
// skips that record.
struct Short {};
class Params {
public:
    Params(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t size() const { return size_; }
    size_t position() const { return pos_; }
    void seek(size_t pos)
    {
        if (pos > size_) throw Short{};
        pos_ = pos;
    }
    void skip(size_t n) { seek(pos_ + std::min(n, size_ + 1)); }
    const uint8_t* take(size_t n)
    {
        if (n > size_ - pos_) throw Short{};
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }
    uint8_t u8() { return *take(1); }
    uint16_t u16()
    {
        const uint8_t* p = take(2);
        return uint16_t(p[0] | (p[1] << 8));
    }
    int16_t s16() { return int16_t(u16()); }
    uint32_t u32()
    {
        const uint8_t* p = take(4);
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    int32_t s32() { return int32_t(u32()); }
    float f32()
    {
        uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return std::isfinite(f) ? f : 0.0f;
    }
    QColor colorRef()
    {
        const uint8_t* p = take(4);
        return QColor(p[0], p[1], p[2]);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

struct FontSpec {
    double height = 12;   // logical units; negative: character height without leading
    double escapement = 0;   // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    QString face = QStringLiteral("Sans Serif");
};

struct GdiObject {
    enum Kind { Empty, Pen, Brush, Font, Other } kind = Empty;
    int penStyle = 0;   // PS_* low bits
    double penWidth = 0;   // logical units, 0 = one pixel
    QColor color = Qt::black;
    int brushStyle = 0;   // BS_*
    int hatch = 0;
    FontSpec font;

    static GdiObject of(Kind k)
    {
        GdiObject o;
        o.kind = k;
        return o;
    }
    static GdiObject pen(int style, QColor c)
    {
        GdiObject o = of(Pen);
        o.penStyle = style;
        o.color = c;
        return o;
    }
    static GdiObject brush(QColor c, int style = 0)
    {
        GdiObject o = of(Brush);
        o.color = c;
        o.brushStyle = style;
        return o;
    }
};

struct DcState {
    int mapMode = 1;   // MM_TEXT
    QPointF windowOrg{0, 0};
    QSizeF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QSizeF viewportExt{1, 1};
    QTransform world;
    GdiObject pen = GdiObject::pen(0, Qt::black);
    GdiObject brush = GdiObject::brush(Qt::white);
    GdiObject font = GdiObject::of(GdiObject::Font);
    QColor textColor = Qt::black;
    QColor backColor = Qt::white;
    bool opaqueBackground = true;
    int textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF current{0, 0};
    bool hasClip = false;
    QPainterPath clip;   // image coordinates
};

class Player {
public:
    Player(QPainter& painter, QSize imageSize) : p_(painter), image_(imageSize) {}

    DcState s;
    QTransform deviceToImage;   // EMF: reference-device pixels to image pixels
    bool wmf = false;
    double devicePixelsPerMm = 96 / 25.4;

    // Logical coordinates to image pixels.
    QTransform toImage() const
    {
        QTransform logicalToDevice;
        const double mmPerUnit[] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
        if (wmf || s.mapMode == 7 || s.mapMode == 8) {
            const double sx = s.windowExt.width() ? s.viewportExt.width() / s.windowExt.width() : 1;
            double sy = s.windowExt.height() ? s.viewportExt.height() / s.windowExt.height() : 1;
            double sxx = sx;
            if (!wmf && s.mapMode == 7) {   // isotropic: same scale both ways
                const double m = std::min(std::abs(sx), std::abs(sy));
                sxx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            logicalToDevice = QTransform(sxx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sxx,
                                         s.viewportOrg.y() - s.windowOrg.y() * sy);
        } else if (s.mapMode >= 2 && s.mapMode <= 6) {
            const double k = mmPerUnit[s.mapMode] * devicePixelsPerMm;   // y grows upwards
            logicalToDevice = QTransform(k, 0, 0, -k, s.viewportOrg.x() - s.windowOrg.x() * k,
                                         s.viewportOrg.y() + s.windowOrg.y() * k);
        } else {
            logicalToDevice = QTransform::fromTranslate(s.viewportOrg.x() - s.windowOrg.x(),
                                                        s.viewportOrg.y() - s.windowOrg.y());
        }
        return s.world * logicalToDevice * deviceToImage;
    }

    double scale() const
    {
        const QTransform t = toImage();
        return std::sqrt(std::abs(t.determinant()));
    }

    // Object table.
    std::vector<GdiObject> objects;
    int addObject(const GdiObject& o)   // WMF: the lowest free slot
    {
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i].kind == GdiObject::Empty) {
                objects[i] = o;
                return int(i);
            }
        return -1;
    }
    void setObject(uint32_t index, const GdiObject& o)   // EMF: the record names the slot
    {
        if (index < objects.size()) objects[index] = o;
    }
    void select(uint32_t index)
    {
        if (index & 0x80000000u) {
            selectStock(index & 0x7FFFFFFFu);
            return;
        }
        if (index >= objects.size()) return;
        const GdiObject& o = objects[index];
        if (o.kind == GdiObject::Pen) s.pen = o;
        else if (o.kind == GdiObject::Brush) s.brush = o;
        else if (o.kind == GdiObject::Font) s.font = o;
    }
    void selectStock(uint32_t stock)
    {
        static const int greys[] = {255, 192, 128, 64, 0};
        if (stock <= 4) s.brush = GdiObject::brush(QColor(greys[stock], greys[stock], greys[stock]));
        else if (stock == 5) s.brush = GdiObject::brush(Qt::white, 1);
        else if (stock == 6) s.pen = GdiObject::pen(0, Qt::white);
        else if (stock == 7) s.pen = GdiObject::pen(0, Qt::black);
        else if (stock == 8) s.pen = GdiObject::pen(5, Qt::black);
        else if (stock >= 10 && stock <= 17) s.font = GdiObject::of(GdiObject::Font);
    }
    void remove(uint32_t index)
    {
        if (index < objects.size()) objects[index] = GdiObject();
    }

    void save() { saved_.push_back(s); }
    void restore(int which)
    {
        // A negative count goes back that many saves; a positive one names a save.
        if (saved_.empty()) return;
        size_t keep;
        if (which < 0) {
            const size_t back = size_t(-int64_t(which));
            if (back > saved_.size()) return;
            keep = saved_.size() - back;
        } else {
            if (which == 0 || size_t(which) > saved_.size()) return;
            keep = size_t(which) - 1;
        }
        s = saved_[keep];
        saved_.resize(keep);
    }

    void intersectClip(const QRectF& logical)
    {
        QPainterPath r;
        r.addRect(logical.normalized());
        r = toImage().map(r);
        s.clip = s.hasClip ? s.clip.intersected(r) : r;
        s.hasClip = true;
    }
    void resetClip() { s.hasClip = false; s.clip = QPainterPath(); }

    // Path bracket (EMF): shapes go into the path instead of being drawn.
    bool inPath = false;
    QPainterPath path;   // image coordinates

    void draw(const QPainterPath& logical, bool fill, bool stroke)
    {
        const QPainterPath shape = toImage().map(logical);
        if (inPath) {
            path.addPath(shape);
            return;
        }
        paint(shape, fill, stroke);
    }

    void paint(QPainterPath shape, bool fill, bool stroke)
    {
        shape.setFillRule(s.fillRule);
        applyClip();
        if (fill && s.brush.brushStyle != 1) p_.fillPath(shape, brush());
        if (stroke && (s.pen.penStyle & 15) != 5) p_.strokePath(shape, pen());
    }

    void strokeOnly(const QPainterPath& logical) { draw(logical, false, true); }

    QPointF map(QPointF logical) const { return toImage().map(logical); }

    void text(QPointF at, const QString& str, const std::vector<double>& advances)
    {
        if (str.isEmpty()) return;
        applyClip();
        const FontSpec& f = s.font.font;
        const QTransform t = toImage();
        const double yScale = std::hypot(t.m21(), t.m22());
        QFont font(f.face);
        double px = std::abs(f.height) * yScale;
        if (px < 1) px = std::abs(f.height) == 0 ? 12 * yScale : 1;
        font.setPixelSize(std::max(1, int(std::lround(px > 2048 ? 2048 : px))));
        font.setWeight(QFont::Weight(f.weight <= 0 ? 400 : std::clamp(f.weight, 1, 1000)));
        font.setItalic(f.italic);
        font.setUnderline(f.underline);
        font.setStrikeOut(f.strikeOut);
        const QFontMetricsF metrics(font);
        const bool updateCurrent = s.textAlign & 1;
        const QPointF origin = map(updateCurrent ? s.current : at);
        double width = metrics.horizontalAdvance(str);
        if (!advances.empty()) {
            width = 0;
            for (double a : advances) width += a * std::hypot(t.m11(), t.m12());
        }
        double dx = 0, dy = 0;
        switch (s.textAlign & 6) {
        case 2: dx = -width; break;       // TA_RIGHT
        case 6: dx = -width / 2; break;   // TA_CENTER
        default: break;
        }
        switch (s.textAlign & 24) {
        case 8: dy = -metrics.descent(); break;   // TA_BOTTOM
        case 24: dy = 0; break;                   // TA_BASELINE
        default: dy = metrics.ascent(); break;    // TA_TOP
        }
        p_.save();
        p_.translate(origin);
        p_.rotate(-f.escapement / 10.0);
        p_.setFont(font);
        if (s.opaqueBackground) p_.fillRect(QRectF(dx, dy - metrics.ascent(), width, metrics.height()), s.backColor);
        p_.setPen(s.textColor);
        if (advances.empty()) {
            p_.drawText(QPointF(dx, dy), str);
        } else {
            double x = dx;
            const double step = std::hypot(t.m11(), t.m12());
            for (int i = 0; i < str.size(); ++i) {
                p_.drawText(QPointF(x, dy), QString(str[i]));
                x += (size_t(i) < advances.size() ? advances[size_t(i)] : 0) * step;
            }
        }
        p_.restore();
        if (updateCurrent) s.current += QPointF(width / std::max(1e-9, std::hypot(t.m11(), t.m12())), 0);
    }

    void image(const QImage& img, const QRectF& logicalDest, QRectF source)
    {
        if (img.isNull()) return;
        applyClip();
        p_.save();
        p_.setTransform(toImage());
        p_.drawImage(logicalDest, img, source);
        p_.restore();
    }

private:
    QPen pen() const
    {
        const GdiObject& o = s.pen;
        // Wider than twice the largest picture only costs time: the stroke
        // already covers everything.
        const double w = o.penWidth <= 0 ? 0 : std::clamp(o.penWidth * scale(), 1.0, 2.0 * kMaxSide);
        QPen pen(o.color, w);
        switch (o.penStyle & 15) {
        case 1: pen.setStyle(Qt::DashLine); break;
        case 2: pen.setStyle(Qt::DotLine); break;
        case 3: pen.setStyle(Qt::DashDotLine); break;
        case 4: pen.setStyle(Qt::DashDotDotLine); break;
        default: pen.setStyle(Qt::SolidLine); break;
        }
        // End caps and joins (PS_ENDCAP_*, PS_JOIN_*) of geometric pens.
        switch (o.penStyle & 0xF00) {
        case 0x100: pen.setCapStyle(Qt::SquareCap); break;
        case 0x200: pen.setCapStyle(Qt::FlatCap); break;
        default: pen.setCapStyle(Qt::RoundCap); break;
        }
        switch (o.penStyle & 0xF000) {
        case 0x1000: pen.setJoinStyle(Qt::BevelJoin); break;
        case 0x2000: pen.setJoinStyle(Qt::MiterJoin); break;
        default: pen.setJoinStyle(Qt::RoundJoin); break;
        }
        return pen;
    }

    QBrush brush() const
    {
        const GdiObject& o = s.brush;
        if (o.brushStyle == 2) {
            static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(o.color, hatches[std::clamp(o.hatch, 0, 5)]);
        }
        return QBrush(o.color);
    }

    void applyClip()
    {
        if (s.hasClip) p_.setClipPath(s.clip);
        else p_.setClipping(false);
    }

    QPainter& p_;
    QSize image_;
    std::vector<DcState> saved_;
};

// A DIB (info header, colours, pixels) as an image; null when it cannot be read.
QImage DibImage(const uint8_t* data, size_t size, const Limits& limits)
{
    try {
        Stream stream(std::span<const uint8_t>(data, size));
        stream.SetFormatName("WMF/EMF");
        dib::Header header;
        if (!dib::ReadHeader(stream, header, false)) return {};
        Bitmap bitmap;
        AllocationBudget budget(limits, "WMF/EMF");
        TColorManager colours;
        dib::DecodePixels(stream, header, bitmap, budget, colours, [](uint32_t) {});
        QImage img(int(bitmap.width()), int(bitmap.height()), QImage::Format_ARGB32);
        if (img.isNull()) return {};
        for (uint32_t y = 0; y < bitmap.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
            for (uint32_t x = 0; x < bitmap.width(); ++x) {
                const auto c = bitmap.PixelRgba(x, y);
                // Only 32-bit bit-field DIBs carry alpha; GDI blits the rest opaque.
                const uint8_t a = bitmap.format() == PixelFormat::Rgba32 ? c[3] : 255;
                line[x] = qRgba(c[0], c[1], c[2], a);
            }
        }
        return img;
    } catch (const EGraphicError&) {
        return {};
    }
}

QPainterPath Polygon(const std::vector<QPointF>& points, bool close)
{
    QPainterPath path;
    if (points.empty()) return path;
    path.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    if (close) path.closeSubpath();
    return path;
}

QPainterPath RoundRect(const QRectF& r, double w, double h)
{
    QPainterPath path;
    path.addRoundedRect(r.normalized(), std::abs(w) / 2, std::abs(h) / 2);
    return path;
}

QPainterPath Ellipse(const QRectF& r)
{
    QPainterPath path;
    path.addEllipse(r.normalized());
    return path;
}

QPainterPath Rect(const QRectF& r)
{
    QPainterPath path;
    path.addRect(r.normalized());
    return path;
}

// ---------------------------------------------------------------- WMF

struct WmfLayout {
    size_t recordsStart = 0;
    bool placeable = false;
    QRectF box;   // logical units (placeable only)
    double unitsPerInch = 1440;
    uint16_t objectCount = 0;
};

std::optional<WmfLayout> WmfHeader(std::span<const uint8_t> b)
{
    WmfLayout l;
    size_t pos = 0;
    auto u16 = [&](size_t o) { return uint16_t(b[o] | (b[o + 1] << 8)); };
    if (b.size() >= 22 && (uint32_t(u16(0)) | (uint32_t(u16(2)) << 16)) == kPlaceableKey) {
        const double left = int16_t(u16(6)), top = int16_t(u16(8)), right = int16_t(u16(10)),
                     bottom = int16_t(u16(12));
        l.placeable = true;
        l.box = QRectF(QPointF(left, top), QPointF(right, bottom));
        l.unitsPerInch = u16(14) ? u16(14) : 1440;
        pos = 22;
    }
    if (b.size() < pos + 18) return std::nullopt;
    const uint16_t type = u16(pos), headerWords = u16(pos + 2), version = u16(pos + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x100 && version != 0x300)) return std::nullopt;
    l.objectCount = u16(pos + 10);
    l.recordsStart = pos + 18;
    return l;
}

// The window a plain WMF sets first, which gives its size.
std::optional<QRectF> WmfWindow(std::span<const uint8_t> b, size_t pos)
{
    QPointF org(0, 0);
    std::optional<QSizeF> ext;
    while (pos + 6 <= b.size()) {
        const uint32_t words = uint32_t(b[pos]) | (uint32_t(b[pos + 1]) << 8) | (uint32_t(b[pos + 2]) << 16) |
                               (uint32_t(b[pos + 3]) << 24);
        const uint16_t fn = uint16_t(b[pos + 4] | (b[pos + 5] << 8));
        if (words < 3 || fn == 0 || uint64_t(words) * 2 > b.size() - pos) break;
        Params p(b.data() + pos + 6, size_t(words) * 2 - 6);
        try {
            if (fn == 0x020B) {
                const double y = p.s16(), x = p.s16();
                org = QPointF(x, y);
            } else if (fn == 0x020C && !ext) {
                const double h = p.s16(), w = p.s16();
                ext = QSizeF(w, h);
            }
        } catch (const Short&) {
        }
        pos += size_t(words) * 2;
    }
    if (!ext || ext->width() == 0 || ext->height() == 0) return std::nullopt;
    return QRectF(org, *ext);
}

std::vector<QPointF> WmfPoints(Params& p, size_t count)
{
    std::vector<QPointF> pts;
    pts.reserve(std::min<size_t>(count, p.size() / 4));
    for (size_t i = 0; i < count; ++i) {
        const double x = p.s16(), y = p.s16();
        pts.emplace_back(x, y);
    }
    return pts;
}

QRectF WmfRect(Params& p)   // bottom, right, top, left
{
    const double bottom = p.s16(), right = p.s16(), top = p.s16(), left = p.s16();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

FontSpec WmfFont(Params& p)
{
    FontSpec f;
    f.height = p.s16();
    p.s16();   // width
    f.escapement = p.s16();
    p.s16();   // orientation
    f.weight = p.s16();
    f.italic = p.u8();
    f.underline = p.u8();
    f.strikeOut = p.u8();
    p.skip(5);   // charset, precision, clip, quality, pitch and family
    std::string face;
    while (p.position() < p.size() && face.size() < 32) {
        const char c = char(p.u8());
        if (!c) break;
        face += c;
    }
    if (!face.empty()) f.face = QString::fromStdString(telvarin::text::fromCp1252(face));
    return f;
}

QString WmfString(Params& p, size_t count)
{
    const uint8_t* bytes = p.take(count);
    return QString::fromStdString(telvarin::text::fromCp1252(std::string(reinterpret_cast<const char*>(bytes), count)));
}

void PlayWmf(Player& pl, std::span<const uint8_t> b, const WmfLayout& layout, const Limits& limits)
{
    pl.wmf = true;
    pl.objects.assign(layout.objectCount, GdiObject());
    size_t pos = layout.recordsStart;
    while (pos + 6 <= b.size()) {
        const uint32_t words = uint32_t(b[pos]) | (uint32_t(b[pos + 1]) << 8) | (uint32_t(b[pos + 2]) << 16) |
                               (uint32_t(b[pos + 3]) << 24);
        const uint16_t fn = uint16_t(b[pos + 4] | (b[pos + 5] << 8));
        if (fn == 0 || words < 3 || uint64_t(words) * 2 > b.size() - pos) break;   // end, or a damaged size
        Params p(b.data() + pos + 6, size_t(words) * 2 - 6);
        pos += size_t(words) * 2;
        try {
            switch (fn) {
            case 0x020B: {   // SETWINDOWORG
                const double y = p.s16(), x = p.s16();
                pl.s.windowOrg = QPointF(x, y);
                break;
            }
            case 0x020C: {   // SETWINDOWEXT
                const double h = p.s16(), w = p.s16();
                if (w != 0 && h != 0) pl.s.windowExt = QSizeF(w, h);
                break;
            }
            case 0x0102: pl.s.opaqueBackground = p.u16() == 2; break;   // SETBKMODE
            case 0x0201: pl.s.backColor = p.colorRef(); break;          // SETBKCOLOR
            case 0x0209: pl.s.textColor = p.colorRef(); break;          // SETTEXTCOLOR
            case 0x012E: pl.s.textAlign = p.u16(); break;               // SETTEXTALIGN
            case 0x0106: pl.s.fillRule = p.u16() == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
            case 0x001E: pl.save(); break;                              // SAVEDC
            case 0x0127: pl.restore(p.s16()); break;                    // RESTOREDC
            case 0x02FA: {   // CREATEPENINDIRECT
                GdiObject o = GdiObject::of(GdiObject::Pen);
                o.penStyle = p.u16();
                o.penWidth = p.s16();
                p.s16();
                o.color = p.colorRef();
                pl.addObject(o);
                break;
            }
            case 0x02FC: {   // CREATEBRUSHINDIRECT
                GdiObject o = GdiObject::of(GdiObject::Brush);
                o.brushStyle = p.u16();
                o.color = p.colorRef();
                o.hatch = p.u16();
                if (o.brushStyle > 2) o.brushStyle = 0;   // patterns drawn as their colour
                pl.addObject(o);
                break;
            }
            case 0x02FB: {   // CREATEFONTINDIRECT
                GdiObject o = GdiObject::of(GdiObject::Font);
                o.font = WmfFont(p);
                pl.addObject(o);
                break;
            }
            case 0x00F7: case 0x01F9: case 0x0142: case 0x06FF:   // palette, pattern brush, DIB brush, region
                pl.addObject(GdiObject::of(GdiObject::Other));
                break;
            case 0x012D: pl.select(p.u16()); break;   // SELECTOBJECT
            case 0x01F0: pl.remove(p.u16()); break;   // DELETEOBJECT
            case 0x0214: {                            // MOVETO
                const double y = p.s16(), x = p.s16();
                pl.s.current = QPointF(x, y);
                break;
            }
            case 0x0213: {   // LINETO
                const double y = p.s16(), x = p.s16();
                QPainterPath path(pl.s.current);
                path.lineTo(x, y);
                pl.strokeOnly(path);
                pl.s.current = QPointF(x, y);
                break;
            }
            case 0x041B: pl.draw(Rect(WmfRect(p)), true, true); break;      // RECTANGLE
            case 0x0418: pl.draw(Ellipse(WmfRect(p)), true, true); break;   // ELLIPSE
            case 0x061C: {                                                  // ROUNDRECT
                const double h = p.s16(), w = p.s16();
                pl.draw(RoundRect(WmfRect(p), w, h), true, true);
                break;
            }
            case 0x0324:   // POLYGON
            case 0x0325: {   // POLYLINE
                const size_t n = p.u16();
                const bool polygon = fn == 0x0324;
                pl.draw(Polygon(WmfPoints(p, n), polygon), polygon, true);
                break;
            }
            case 0x0538: {   // POLYPOLYGON
                const size_t polys = p.u16();
                std::vector<size_t> counts;
                for (size_t i = 0; i < polys; ++i) counts.push_back(p.u16());
                QPainterPath all;
                for (size_t c : counts) all.addPath(Polygon(WmfPoints(p, c), true));
                pl.draw(all, true, true);
                break;
            }
            case 0x0416: pl.intersectClip(WmfRect(p)); break;   // INTERSECTCLIPRECT
            case 0x0521: {                                      // TEXTOUT
                const size_t n = p.u16();
                const QString str = WmfString(p, n);
                p.skip(n & 1);
                const double y = p.s16(), x = p.s16();
                pl.text(QPointF(x, y), str, {});
                break;
            }
            case 0x0A32: {   // EXTTEXTOUT
                const double y = p.s16(), x = p.s16();
                const size_t n = p.u16();
                const uint16_t options = p.u16();
                if (options & 0x0006) p.skip(8);   // ETO_OPAQUE / ETO_CLIPPED rectangle
                const QString str = WmfString(p, n);
                p.skip(n & 1);
                std::vector<double> dx;
                if (p.size() - p.position() >= n * 2)
                    for (size_t i = 0; i < n; ++i) dx.push_back(p.s16());
                pl.text(QPointF(x, y), str, dx);
                break;
            }
            case 0x0F43: {   // STRETCHDIB
                p.u32();     // raster operation
                p.u16();     // colour usage
                const double sh = p.s16(), sw = p.s16(), sy = p.s16(), sx = p.s16();
                const double dh = p.s16(), dw = p.s16(), dy = p.s16(), dx = p.s16();
                const QImage img = DibImage(p.take(0), p.size() - p.position(), limits);
                pl.image(img, QRectF(dx, dy, dw, dh), QRectF(sx, img.height() - sy - sh, sw, sh));
                break;
            }
            case 0x0B41: {   // DIBSTRETCHBLT
                p.u32();
                const double sh = p.s16(), sw = p.s16(), sy = p.s16(), sx = p.s16();
                const double dh = p.s16(), dw = p.s16(), dy = p.s16(), dx = p.s16();
                const QImage img = DibImage(p.take(0), p.size() - p.position(), limits);
                pl.image(img, QRectF(dx, dy, dw, dh), QRectF(sx, img.height() - sy - sh, sw, sh));
                break;
            }
            case 0x0940: {   // DIBBITBLT
                p.u32();
                const double sy = p.s16(), sx = p.s16();
                const double dh = p.s16(), dw = p.s16(), dy = p.s16(), dx = p.s16();
                const QImage img = DibImage(p.take(0), p.size() - p.position(), limits);
                pl.image(img, QRectF(dx, dy, dw, dh), QRectF(sx, img.height() - sy - dh, dw, dh));
                break;
            }
            default: break;
            }
        } catch (const Short&) {
            // A record shorter than its parameters: skipped.
        }
    }
}

// ---------------------------------------------------------------- EMF

struct EmfLayout {
    QRectF bounds;       // reference-device pixels
    QRectF frame;        // 0.01 mm
    QSizeF devicePixels; // szlDevice
    QSizeF deviceMm;     // szlMillimeters
    uint32_t handles = 0;
};

std::optional<EmfLayout> EmfHeader(std::span<const uint8_t> b)
{
    if (b.size() < 88) return std::nullopt;
    Params p(b.data(), b.size());
    if (p.u32() != 1) return std::nullopt;
    const uint32_t size = p.u32();
    EmfLayout l;
    // Kept in doubles: the sides of any 32-bit box fit without overflow.
    const double bl = p.s32(), bt = p.s32(), br = p.s32(), bb = p.s32();
    l.bounds = QRectF(QPointF(bl, bt), QPointF(br, bb));
    const double fl = p.s32(), ft = p.s32(), fr = p.s32(), fb = p.s32();
    l.frame = QRectF(QPointF(fl, ft), QPointF(fr, fb));
    if (p.u32() != kEmfSignature || size < 88 || size > b.size()) return std::nullopt;
    p.u32();   // version
    p.u32();   // bytes
    p.u32();   // records
    l.handles = p.u16();
    p.u16();
    p.u32();   // description length
    p.u32();   // description offset
    p.u32();   // palette entries
    const double dw = p.s32(), dh = p.s32(), mw = p.s32(), mh = p.s32();
    l.devicePixels = QSizeF(dw, dh);
    l.deviceMm = QSizeF(mw, mh);
    return l;
}

std::vector<QPointF> EmfPoints(Params& p, size_t count, bool shortPoints)
{
    std::vector<QPointF> pts;
    pts.reserve(std::min<size_t>(count, p.size() / 4));
    for (size_t i = 0; i < count; ++i) {
        double x, y;
        if (shortPoints) {
            x = p.s16();
            y = p.s16();
        } else {
            x = p.s32();
            y = p.s32();
        }
        pts.emplace_back(x, y);
    }
    return pts;
}

QRectF EmfRect(Params& p)
{
    const double l = p.s32(), t = p.s32(), r = p.s32(), b = p.s32();
    return QRectF(QPointF(l, t), QPointF(r, b));
}

QTransform EmfXform(Params& p)
{
    const double m11 = p.f32(), m12 = p.f32(), m21 = p.f32(), m22 = p.f32(), dx = p.f32(), dy = p.f32();
    return QTransform(m11, m12, m21, m22, dx, dy);
}

void PlayEmf(Player& pl, std::span<const uint8_t> b, const EmfLayout& layout, const Limits& limits)
{
    pl.objects.assign(std::max<uint32_t>(layout.handles, 1), GdiObject());
    size_t pos = 0;
    while (pos + 8 <= b.size()) {
        Params head(b.data() + pos, 8);
        const uint32_t type = head.u32(), size = head.u32();
        if (size < 8 || size % 4 != 0 || size > b.size() - pos) break;   // a damaged size ends the drawing
        Params p(b.data() + pos + 8, size - 8);
        const uint8_t* record = b.data() + pos;
        pos += size;
        if (type == 14) break;   // EOF
        try {
            switch (type) {
            case 9: {   // SETWINDOWEXTEX
                const double w = p.s32(), h = p.s32();
                if (w != 0 && h != 0) pl.s.windowExt = QSizeF(w, h);
                break;
            }
            case 10: { const double x = p.s32(), y = p.s32(); pl.s.windowOrg = QPointF(x, y); break; }
            case 11: {   // SETVIEWPORTEXTEX
                const double w = p.s32(), h = p.s32();
                if (w != 0 && h != 0) pl.s.viewportExt = QSizeF(w, h);
                break;
            }
            case 12: { const double x = p.s32(), y = p.s32(); pl.s.viewportOrg = QPointF(x, y); break; }
            case 17: pl.s.mapMode = int(p.u32()); break;
            case 18: pl.s.opaqueBackground = p.u32() == 2; break;
            case 19: pl.s.fillRule = p.u32() == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
            case 22: pl.s.textAlign = int(p.u32()); break;
            case 24: pl.s.textColor = p.colorRef(); break;
            case 25: pl.s.backColor = p.colorRef(); break;
            case 27: {   // MOVETOEX: in a path bracket it starts a figure
                const double x = p.s32(), y = p.s32();
                pl.s.current = QPointF(x, y);
                if (pl.inPath) pl.path.moveTo(pl.map(pl.s.current));
                break;
            }
            case 33: pl.save(); break;
            case 34: pl.restore(p.s32()); break;
            case 35: pl.s.world = EmfXform(p); break;
            case 36: {   // MODIFYWORLDTRANSFORM
                const QTransform x = EmfXform(p);
                switch (p.u32()) {
                case 1: pl.s.world = QTransform(); break;
                case 2: pl.s.world = x * pl.s.world; break;
                case 3: pl.s.world = pl.s.world * x; break;
                case 4: pl.s.world = x; break;
                default: break;
                }
                break;
            }
            case 37: pl.select(p.u32()); break;
            case 40: pl.remove(p.u32()); break;
            case 38: {   // CREATEPEN
                const uint32_t index = p.u32();
                GdiObject o = GdiObject::of(GdiObject::Pen);
                o.penStyle = int(p.u32());
                o.penWidth = p.s32();
                p.s32();
                o.color = p.colorRef();
                pl.setObject(index, o);
                break;
            }
            case 95: {   // EXTCREATEPEN
                const uint32_t index = p.u32();
                p.skip(16);   // bitmap offsets and sizes
                GdiObject o = GdiObject::of(GdiObject::Pen);
                o.penStyle = int(p.u32());
                o.penWidth = p.u32();
                p.u32();   // brush style
                o.color = p.colorRef();
                if ((o.penStyle & 0x000F0000) == 0) o.penWidth = 0;   // cosmetic
                pl.setObject(index, o);
                break;
            }
            case 39: {   // CREATEBRUSHINDIRECT
                const uint32_t index = p.u32();
                GdiObject o = GdiObject::of(GdiObject::Brush);
                o.brushStyle = int(p.u32());
                o.color = p.colorRef();
                o.hatch = int(p.u32());
                if (o.brushStyle > 2) o.brushStyle = 0;
                pl.setObject(index, o);
                break;
            }
            case 93: case 94: {   // CREATEDIBPATTERNBRUSHPT, CREATEMONOBRUSH: grey stand-in
                const uint32_t index = p.u32();
                pl.setObject(index, GdiObject::brush(Qt::gray));
                break;
            }
            case 82: {   // EXTCREATEFONTINDIRECTW
                const uint32_t index = p.u32();
                GdiObject o = GdiObject::of(GdiObject::Font);
                o.font.height = p.s32();
                p.s32();
                o.font.escapement = p.s32();
                p.s32();
                o.font.weight = p.s32();
                o.font.italic = p.u8();
                o.font.underline = p.u8();
                o.font.strikeOut = p.u8();
                p.skip(5);
                QString face;
                for (int i = 0; i < 32; ++i) {
                    const uint16_t c = p.u16();
                    if (!c) break;
                    face += QChar(c);
                }
                if (!face.isEmpty()) o.font.face = face;
                pl.setObject(index, o);
                break;
            }
            case 54: {   // LINETO
                const double x = p.s32(), y = p.s32();
                if (pl.inPath) {
                    if (pl.path.elementCount() == 0) pl.path.moveTo(pl.map(pl.s.current));
                    pl.path.lineTo(pl.map(QPointF(x, y)));
                } else {
                    QPainterPath path(pl.s.current);
                    path.lineTo(x, y);
                    pl.strokeOnly(path);
                }
                pl.s.current = QPointF(x, y);
                break;
            }
            case 42: pl.draw(Ellipse(EmfRect(p)), true, true); break;
            case 43: pl.draw(Rect(EmfRect(p)), true, true); break;
            case 44: {
                const QRectF r = EmfRect(p);
                const double w = p.s32(), h = p.s32();
                pl.draw(RoundRect(r, w, h), true, true);
                break;
            }
            case 2: case 3: case 4: case 5: case 6:        // POLYBEZIER, POLYGON, POLYLINE, POLYBEZIERTO, POLYLINETO
            case 85: case 86: case 87: case 88: case 89: {   // the same with 16-bit points
                EmfRect(p);
                const bool shortPoints = type >= 85;
                const uint32_t kind = shortPoints ? type - 83 : type;
                const size_t n = p.u32();
                const std::vector<QPointF> pts = EmfPoints(p, n, shortPoints);
                if (pts.empty()) break;
                const bool fromCurrent = kind == 5 || kind == 6;
                QPainterPath path;
                size_t i = 0;
                if (fromCurrent) {
                    path.moveTo(pl.s.current);
                } else {
                    path.moveTo(pts[0]);
                    i = 1;
                }
                if (kind == 2 || kind == 5) {
                    for (; i + 2 < pts.size(); i += 3) path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
                } else {
                    for (; i < pts.size(); ++i) path.lineTo(pts[i]);
                }
                if (kind == 3) path.closeSubpath();
                if (pl.inPath && fromCurrent) {
                    if (pl.path.elementCount() == 0) pl.path.moveTo(pl.map(pl.s.current));
                    // Continue the figure being built rather than starting a new one.
                    const QPainterPath mapped = pl.toImage().map(path);
                    for (int e = 1; e < mapped.elementCount(); ++e) {
                        const auto el = mapped.elementAt(e);
                        if (el.type == QPainterPath::CurveToElement && e + 2 < mapped.elementCount()) {
                            pl.path.cubicTo(el, mapped.elementAt(e + 1), mapped.elementAt(e + 2));
                            e += 2;
                        } else {
                            pl.path.lineTo(el);
                        }
                    }
                } else {
                    pl.draw(path, kind == 3, true);
                }
                if (fromCurrent) pl.s.current = pts.back();
                break;
            }
            case 7: case 8: case 90: case 91: {   // POLYPOLYLINE, POLYPOLYGON (32 and 16-bit)
                EmfRect(p);
                const bool shortPoints = type >= 90;
                const bool polygon = type == 8 || type == 91;
                const size_t polys = p.u32();
                p.u32();   // total points
                std::vector<size_t> counts;
                for (size_t i = 0; i < polys; ++i) counts.push_back(p.u32());
                QPainterPath all;
                for (size_t c : counts) all.addPath(Polygon(EmfPoints(p, c, shortPoints), polygon));
                pl.draw(all, polygon, true);
                break;
            }
            case 59: pl.inPath = true; pl.path = QPainterPath(); break;   // BEGINPATH
            case 60: pl.inPath = false; break;                            // ENDPATH
            case 61: pl.path.closeSubpath(); break;                       // CLOSEFIGURE
            case 62: pl.paint(pl.path, true, false); break;               // FILLPATH
            case 63: pl.paint(pl.path, true, true); break;                // STROKEANDFILLPATH
            case 64: pl.paint(pl.path, false, true); break;               // STROKEPATH
            case 67:   // SELECTCLIPPATH
                pl.s.clip = pl.s.hasClip ? pl.s.clip.intersected(pl.path) : pl.path;
                pl.s.hasClip = true;
                break;
            case 30: pl.intersectClip(EmfRect(p)); break;   // INTERSECTCLIPRECT
            case 75: {                                      // EXTSELECTCLIPRGN
                const uint32_t rgnSize = p.u32(), mode = p.u32();
                if (mode == 5 && rgnSize == 0) pl.resetClip();
                break;
            }
            case 84: case 83: {   // EXTTEXTOUTW, EXTTEXTOUTA
                EmfRect(p);
                p.u32();   // graphics mode
                p.f32();
                p.f32();
                const double x = p.s32(), y = p.s32();
                const uint32_t chars = p.u32(), offString = p.u32();
                p.u32();   // options
                EmfRect(p);
                const uint32_t offDx = p.u32();
                Params whole(record, size_t(size));
                whole.seek(offString);
                QString str;
                if (type == 84) {
                    for (uint32_t i = 0; i < chars; ++i) str += QChar(whole.u16());
                } else {
                    const uint8_t* bytes = whole.take(chars);
                    str = QString::fromStdString(
                        telvarin::text::fromCp1252(std::string(reinterpret_cast<const char*>(bytes), chars)));
                }
                std::vector<double> dx;
                if (offDx) {
                    try {
                        whole.seek(offDx);
                        for (uint32_t i = 0; i < chars; ++i) dx.push_back(whole.s32());
                    } catch (const Short&) {
                        dx.clear();
                    }
                }
                pl.text(QPointF(x, y), str, dx);
                break;
            }
            case 81: {   // STRETCHDIBITS
                EmfRect(p);
                const double xd = p.s32(), yd = p.s32(), xs = p.s32(), ys = p.s32(), cxs = p.s32(), cys = p.s32();
                const uint32_t offBmi = p.u32(), cbBmi = p.u32(), offBits = p.u32(), cbBits = p.u32();
                p.u32();   // usage
                p.u32();   // raster operation
                const double cxd = p.s32(), cyd = p.s32();
                // The header and pixels are at offsets of their own; joined, they read as one DIB.
                if (uint64_t(offBmi) + cbBmi > size || uint64_t(offBits) + cbBits > size) break;
                std::vector<uint8_t> dib(record + offBmi, record + offBmi + cbBmi);
                dib.insert(dib.end(), record + offBits, record + offBits + cbBits);
                const QImage img = DibImage(dib.data(), dib.size(), limits);
                pl.image(img, QRectF(xd, yd, cxd, cyd), QRectF(xs, img.height() - ys - cys, cxs, cys));
                break;
            }
            case 76: {   // BITBLT
                EmfRect(p);
                const double xd = p.s32(), yd = p.s32(), cx = p.s32(), cy = p.s32();
                p.u32();   // raster operation
                const double xs = p.s32(), ys = p.s32();
                p.skip(24 + 4);   // source transform and background colour
                p.u32();          // usage
                const uint32_t offBmi = p.u32(), cbBmi = p.u32(), offBits = p.u32(), cbBits = p.u32();
                if (cbBmi == 0 || uint64_t(offBmi) + cbBmi > size || uint64_t(offBits) + cbBits > size) {
                    // A blit without a source fills with the brush.
                    pl.draw(Rect(QRectF(xd, yd, cx, cy)), true, false);
                    break;
                }
                std::vector<uint8_t> dib(record + offBmi, record + offBmi + cbBmi);
                dib.insert(dib.end(), record + offBits, record + offBits + cbBits);
                const QImage img = DibImage(dib.data(), dib.size(), limits);
                pl.image(img, QRectF(xd, yd, cx, cy), QRectF(xs, ys, cx, cy));
                break;
            }
            default: break;
            }
        } catch (const Short&) {
            // A record shorter than its parameters: skipped.
        }
    }
}

QSize Fit(double w, double h)
{
    w = std::abs(w);
    h = std::abs(h);
    if (!(w >= 1) || !(h >= 1)) return {};
    const double k = std::max(w, h) > kMaxSide ? kMaxSide / std::max(w, h) : 1.0;
    return QSize(std::max(1, int(std::lround(w * k))), std::max(1, int(std::lround(h * k))));
}

}  // namespace

QImage RenderMetafile(std::span<const uint8_t> bytes, const Limits& limits)
{
    std::optional<WmfLayout> wmf = WmfHeader(bytes);
    std::optional<EmfLayout> emf = wmf ? std::nullopt : EmfHeader(bytes);
    if (!wmf && !emf) return {};

    QSize size;
    QRectF window;
    if (wmf) {
        if (wmf->placeable) {
            window = wmf->box;
            size = Fit(wmf->box.width() * 96 / wmf->unitsPerInch, wmf->box.height() * 96 / wmf->unitsPerInch);
        } else if (auto w = WmfWindow(bytes, wmf->recordsStart)) {
            window = *w;
            size = Fit(w->width(), w->height());
        }
    } else {
        size = Fit(emf->frame.width() * 96 / 2540, emf->frame.height() * 96 / 2540);
        if (size.isEmpty()) size = Fit(emf->bounds.width(), emf->bounds.height());
    }
    if (size.isEmpty()) return {};
    AllocationBudget budget(limits, "WMF/EMF");
    budget.CheckDimensions(uint64_t(size.width()), uint64_t(size.height()));
    budget.Reserve(uint64_t(size.width()) * uint64_t(size.height()), 4);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw EPictureTooLarge(FormatMessage(msg::kTooLarge, "WMF/EMF"));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Player player(painter, size);
    if (wmf) {
        // The metafile's window is mapped onto the whole picture.
        player.s.windowOrg = window.topLeft();
        player.s.windowExt = window.size();
        player.s.viewportExt = QSizeF(size.width(), size.height());
        PlayWmf(player, bytes, *wmf, limits);
    } else {
        // Reference-device pixels to picture pixels: the frame (0.01 mm) on the
        // reference device becomes the whole picture.
        const double pxPerHmmX = emf->deviceMm.width() > 0 ? emf->devicePixels.width() / (emf->deviceMm.width() * 100)
                                                           : 96 / 2540.0;
        const double pxPerHmmY = emf->deviceMm.height() > 0
                                     ? emf->devicePixels.height() / (emf->deviceMm.height() * 100)
                                     : 96 / 2540.0;
        const double frameW = emf->frame.width() * pxPerHmmX, frameH = emf->frame.height() * pxPerHmmY;
        const double sx = frameW > 0 ? size.width() / frameW : 1, sy = frameH > 0 ? size.height() / frameH : 1;
        player.deviceToImage = QTransform(sx, 0, 0, sy, -emf->frame.left() * pxPerHmmX * sx,
                                          -emf->frame.top() * pxPerHmmY * sy);
        player.devicePixelsPerMm = pxPerHmmX * 100;
        PlayEmf(player, bytes, *emf, limits);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool TMetafileGraphic::ReadProperties(Stream& stream, int)
{
    ResetProperties();
    const auto bytes = stream.Rest();
    if (!WmfHeader(bytes) && !EmfHeader(bytes)) return false;
    properties_.colorScheme = ColorScheme::RGB;
    properties_.bitsPerSample = 8;
    properties_.samplesPerPixel = 3;
    properties_.bitsPerPixel = 24;
    return true;
}

void TMetafileGraphic::DecodeStream(Stream& stream)
{
    AllocationBudget budget = BeginDecode(stream);
    if (!ReadProperties(stream, 0)) return;
    ProgressStart(stage::kPreparing);
    const QImage image = RenderMetafile(stream.Rest(), limits());
    if (image.isNull()) return;
    properties_.width = uint32_t(image.width());
    properties_.height = uint32_t(image.height());
    bitmap_.Allocate(properties_.width, properties_.height, PixelFormat::Rgb24, budget);
    for (uint32_t y = 0; y < properties_.height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(int(y)));
        uint8_t* out = bitmap_.row(y);
        for (uint32_t x = 0; x < properties_.width; ++x) {
            out[3 * x] = uint8_t(qRed(in[x]));
            out[3 * x + 1] = uint8_t(qGreen(in[x]));
            out[3 * x + 2] = uint8_t(qBlue(in[x]));
        }
        ProgressRows(stage::kTransfering, y + 1, properties_.height);
    }
    stream.Seek(stream.size());
    ProgressEnd();
}

std::unique_ptr<TGraphicExGraphic> CreateMetafileReader()
{
    return std::make_unique<TMetafileGraphic>();
}

void InstallMetafileReader()
{
    formats::InstallMetafileReader(&CreateMetafileReader);
}

}  // namespace telvarin::formats::metafile
