#pragma once
// A window with two log boxes, for the byte-log tests.

#include "platform/window.h"

namespace mc::test {

inline constexpr int kRxLogId = 1060;
inline constexpr int kTxLogId = 1061;

class LogWindow : public Window {
public:
    explicit LogWindow(EventLoop& loop) : Window(loop) {
        DialogTemplate t;
        t.controls = {{kRxLogId, ControlKind::Edit, "", {}, CtlMultiline},
                      {kTxLogId, ControlKind::Edit, "", {}, CtlMultiline}};
        Create(t);
    }
};

}  // namespace mc::test
