#include "formats/colour_stage.h"

namespace telvarin::formats {

ColourStage::~ColourStage() = default;

namespace {

class NullColourStage final : public ColourStage {
public:
    bool Convert(Bitmap&, const ColourDescription&) const override { return false; }
};

} // namespace

const ColourStage& NoColourManagement()
{
    static const NullColourStage stage;
    return stage;
}

} // namespace telvarin::formats
