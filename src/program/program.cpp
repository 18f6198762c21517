/*
 * Wires the program together: members are built in declaration order, so boxes and ctx come before
 * the windows that are handed ctx.
 */
#include "program/program.h"

namespace mc {

Program::Program(EventLoop& loop, Network& network, SerialPorts& serialPorts,
                 SystemDialogs* systemDialogs)
    : boxes(loop, state),
      ctx{loop, state, network, serialPorts, boxes, 0, systemDialogs},
      general(ctx),
      edid(ctx),
      matrix(ctx),
      firmware(ctx),
      netConfig(ctx),
      main(ctx, general, edid, matrix, firmware),
      log(loop, state) {
    // Captures this, which stays valid because a Program cannot be copied.
    general.SetConfigHandler([this] { netConfig.Open(); });
    log.WatchPages(main);
}

}  // namespace mc
