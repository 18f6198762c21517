#include "driver/outcome.h"

namespace mc::driver {

std::string Outcome::Text() const {
    if (notice.empty()) return detail;
    if (detail.empty()) return notice;
    return notice + " (" + detail + ")";
}

std::string_view KindName(OutcomeKind kind) {
    switch (kind) {
        case OutcomeKind::Done: return "done";
        case OutcomeKind::Refused: return "refused";
        case OutcomeKind::TimedOut: return "timed-out";
        case OutcomeKind::NoLink: return "no-link";
        case OutcomeKind::LinkLost: return "link-lost";
        case OutcomeKind::Standby: return "standby";
        case OutcomeKind::Stopped: return "stopped";
    }
    return "refused";
}

}  // namespace mc::driver
