/*
 * Registers the flag that PlayerStore sets to refuse a second visit.
 */
#include "game/shop/PortalEntrance.h"

namespace vs {

void PortalEntrance::describe(Schema<PortalEntrance>& s) { s.field("hasEntered", &PortalEntrance::hasEntered); }

}  // namespace vs
