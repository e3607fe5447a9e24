/*
 * Forwards the message pump and the quit request to the OS event layer.
 */
#include "pal/PAL_Messages.h"

#include "os/OS_Events.h"

namespace PAL {

bool PumpMessages() { return OS::PumpEvents(); }

void RequestQuit() { OS::PushQuit(); }

}  // namespace PAL
