#include "app/page_busy.h"

#include "link/messages.h"
#include "platform/trace_sink.h"

namespace mc {

void PostPageBusy(const AppContext& ctx, WPARAM value) {
    if (TraceSink* trace = ctx.loop.GetTrace()) trace->Record(TraceKind::PageBusy, {}, {}, static_cast<std::int64_t>(value));
    ctx.loop.Post(ctx.mainWindow, WM_PAGE_BUSY, value, 0);
}

}  // namespace mc
