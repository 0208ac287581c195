/*
 * Registers the picture reference with the schema under "image".
 */
#include "game/shop/SubItem.h"

#include "engine/ui/Image.h"

namespace vs {

void SubItem::describe(Schema<SubItem>& s) { s.field("image", &SubItem::image); }

}  // namespace vs
