/*
 * Draws object numbers from one process-wide counter, starting at 1.
 */
#include "network/Brimwork_NetObjectID.h"

namespace Brimwork {

namespace {
int32_t s_lastObjectNumber = 0;
}  // namespace

int32_t NetObjectID::DrawObjectNumber() { return ++s_lastObjectNumber; }

}  // namespace Brimwork
