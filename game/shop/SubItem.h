#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class ImageWidget;

// The picture of the power-up an offer button holds.
class SubItem : public Component {
public:
    static void describe(Schema<SubItem>& s);

    Ref<ImageWidget> image;
};

}  // namespace vs
