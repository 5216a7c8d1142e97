#include "browser/folder_banner.h"

#include <QTimer>

namespace telvarin::browser {

const std::vector<BannerStep>& FolderBannerSteps() {
    static const std::vector<BannerStep> steps = [] {
        constexpr int kStepMs = 20, kHoldMs = 700;
        std::vector<BannerStep> s;
        s.push_back({0, 0});
        for (int g : {20, 50, 90, 110, 145, 180, 200, 255}) s.push_back({g, kStepMs});
        s.back().holdMs += kHoldMs;
        for (int g : {200, 180, 145, 110, 90, 50, 20}) s.push_back({g, kStepMs});
        return s;
    }();
    return steps;
}

FolderBanner::FolderBanner(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { next(); });
}

void FolderBanner::show(const QString& text) {
    if (!label_) return;
    step_ = 0;
    const BannerStep& first = FolderBannerSteps().front();
    label_->showBanner(text, first.grey);
    timer_->start(first.holdMs);
}

void FolderBanner::next() {
    if (step_ < 0) return;
    const auto& steps = FolderBannerSteps();
    ++step_;
    if (step_ >= static_cast<int>(steps.size())) {
        finish();
        return;
    }
    if (label_) label_->setBannerGrey(steps[static_cast<std::size_t>(step_)].grey);
    timer_->start(steps[static_cast<std::size_t>(step_)].holdMs);
}

void FolderBanner::finish() {
    if (step_ < 0) return;
    step_ = -1;
    timer_->stop();
    if (label_) label_->hideBanner();
    emit finished();
}

} // namespace telvarin::browser
