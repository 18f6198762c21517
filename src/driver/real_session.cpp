#include "driver/real_session.h"

namespace mc::driver {

RealSession::RealSession(NoticeWait notices, std::FILE* frameLog, std::FILE* notes)
    : network_(loop_), driver_(loop_, network_, ports_, notices, ResolveHost, frameLog, notes) {}

}  // namespace mc::driver
