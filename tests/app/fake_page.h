#pragma once
// A page that records every call of the main window as a trace note ("edid stop").

#include <string>

#include "app/page.h"
#include "testing/trace.h"

namespace mc::test {

class FakePage : public Page, private WindowObserver {
public:
    FakePage(EventLoop& loop, std::string name, int templateId)
        : Page(loop), name_(std::move(name)), template_{templateId, "", 580, 261, {}} {
        SetObserver(this);
    }

    bool blocks = false;

    const DialogTemplate& PageTemplate() const override { return template_; }
    void PageChangeStarted() override { Note("started"); }
    void PrepareShow() override { Note("prepare"); }
    void StopSerial() override { Note("stop"); }
    void ConnectTcp() override { Note("connect"); }
    void ResumeLink() override { Note("resume"); }
    bool BlocksPageChange() const override { return blocks; }
    void SearchDevices() override { Note("search"); }
    void SerialDisconnect() override { Note("disconnect"); }

protected:
    void OnCreate() override { Note("create"); }

private:
    void ControlChanged(Window&, int, ControlChange) override {}
    void WindowShown(Window&, bool visible) override { Note(visible ? "shown" : "hidden"); }
    void Note(const char* what) {
        if (TraceSink* trace = Loop().GetTrace()) trace->Record(TraceKind::Note, name_ + " " + what);
    }

    std::string name_;
    DialogTemplate template_;
};

// The four pages the main window takes, faked, with the template numbers of the real ones.
struct FakePages {
    explicit FakePages(EventLoop& loop)
        : general(loop, "general", 145), edid(loop, "edid", 149), matrix(loop, "matrix", 144),
          firmware(loop, "firmware", 143) {}
    FakePage general, edid, matrix, firmware;
};

}  // namespace mc::test
