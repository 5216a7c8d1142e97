// The controller's side of the picture menu and of the EXIF overlay and
// information window.

#include "app/viewer_editing.h"

#include "app/viewer.h"
#include "browser/listing.h"
#include "metadata/exif_overlay.h"
#include "viewer/opening.h"
#include "viewer/picture_loader.h"

namespace telvarin {

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// ---- EditingAdapter --------------------------------------------------------

EditingAdapter::EditingAdapter(WindowPort& window) : window_(window) {}

void EditingAdapter::setStatus(const QString& text) {
    window_.setStatus(text);
}

void EditingAdapter::showError(const QString& text) {
    window_.showError(text);
}

void EditingAdapter::showPicture(const QImage& image) {
    window_.setPicture(image);
}

QRect EditingAdapter::pictureBounds() const {
    return window_.pictureBounds();
}

void EditingAdapter::setPictureBounds(const QRect& bounds) {
    window_.setPictureBounds(bounds);
}

bool EditingAdapter::adjustBrightness(const std::function<void(const editing::BrightnessSettings&)>& preview) {
    return window_.adjustBrightness(preview);
}

void EditingAdapter::setListPainting(bool on) {
    window_.setListPainting(on);
}

void EditingAdapter::beginProgress(const QString& title, int total) {
    window_.beginProgress(title, total);
}

bool EditingAdapter::stepProgress(int done) {
    return window_.stepProgress(done);
}

void EditingAdapter::endProgress() {
    window_.endProgress();
}

// ---- the picture menu ------------------------------------------------------

editing::EditCommands& Viewer::edits() {
    return *edits_;
}

bool Viewer::ShrinkApplies() const {
    return edits_->ShrinkApplies();
}

// ---- the EXIF overlay and window -------------------------------------------

QString Viewer::ShownPictureExif() const {
    const int row = browser_->selectedRow();
    if (row < 0 || browser_->model()->entry(row).kind != browser::EntryKind::File) return {};
    // The bytes the picture on screen was decoded from: for an encrypted
    // picture, deciphered in memory and never written anywhere.
    if (const auto jpeg = edits_->shownJpeg()) return fromUtf8(metadata::ListingOfJpeg(*jpeg));
    // Other formats hand over the EXIF block of their container.
    const viewer::LoadedPicture* shown = opener_->shown();
    if (shown && shown->ok() && shown->exif) return fromUtf8(metadata::ListingOfExifBlock(*shown->exif));
    return {};
}

void Viewer::refreshExifOverlay() {
    window_.hideFloatingLabels();
    if (!window_.menuChecked(MenuCheck::EXIFinPicture) || state_.view.contentKind != ContentKind::Picture) return;
    const QString listing = ShownPictureExif();
    const QByteArray utf8 = listing.toUtf8();
    const QString exif =
        QLatin1Char(' ') + fromUtf8(metadata::OverlayText(std::string_view(utf8.constData(), utf8.size()))) +
        QLatin1Char(' ');
    const QString position =
        fromUtf8(metadata::PositionText(browser_->selectedRow(), browser_->model()->count()));
    const QSize exifSize = window_.setFloatingLabelText(FloatingLabel::Exif, exif);
    const QSize positionSize = window_.setFloatingLabelText(FloatingLabel::Position, position);
    const bool full = state_.view.fullScreen;
    const QSize area = full ? window_.screenSize() : window_.pictureAreaSize();
    const metadata::OverlayPlacement at = metadata::PlaceOverlay(full, area.width(), area.height(), exifSize.width(),
                                                                 exifSize.height(), positionSize.height());
    // Two spaces alone: the picture has no EXIF text to show.
    if (exif != QLatin1String("  ")) window_.showFloatingLabel(FloatingLabel::Exif, QPoint(at.exifLeft, at.exifTop), full);
    window_.showFloatingLabel(FloatingLabel::Position, QPoint(at.positionLeft, at.positionTop), full);
}

void Viewer::ToggleExifInPicture() {
    window_.setMenuChecked(MenuCheck::EXIFinPicture, !window_.menuChecked(MenuCheck::EXIFinPicture));
    refreshExifOverlay();
}

void Viewer::ShowExifInformation() {
    const int row = browser_->selectedRow();
    if (row < 0 || browser_->model()->entry(row).kind != browser::EntryKind::File) return;
    const QString listing = ShownPictureExif();
    if (listing.isEmpty()) window_.showError(tr("No se pudo obtener la información EXIF"));
    else window_.showExifWindow(listing);
}

} // namespace telvarin
