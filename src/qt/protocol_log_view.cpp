/*
 * Mirrors the log model in a read-only text box. Refill copies the frames already held, and the
 * listener appends each later one in the same FrameLine format. Clearing empties both model and
 * box, while saving is done by the model, not from the box's text.
 */
#include "qt/protocol_log_view.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/protocol_log.h"

namespace mc {

ProtocolLogView::ProtocolLogView(CProtocolLog& log, QWidget* parent)
    : QWidget(parent, Qt::Window),
      log_(log),
      lines_(new QPlainTextEdit(this)),
      clear_(new QPushButton("Clear", this)),
      save_(new QPushButton("Save as text", this)) {
    setWindowTitle("Protocol log");
    resize(820, 420);
    lines_->setReadOnly(true);
    lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Past this limit the box drops its oldest lines, so it does not outgrow the model's
    // kMaxFrames.
    lines_->setMaximumBlockCount(static_cast<int>(CProtocolLog::kMaxFrames));
    lines_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lines_->setAccessibleName("Frames");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear_);
    buttons->addWidget(save_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lines_);
    layout->addLayout(buttons);

    connect(clear_, &QPushButton::clicked, this, [this] {
        log_.Clear();
        lines_->clear();
    });
    connect(save_, &QPushButton::clicked, this, [this] { ChooseFileAndSave(); });
    log_.SetListener([this](const ProtocolFrame& frame) {
        lines_->appendPlainText(QString::fromStdString(CProtocolLog::FrameLine(frame)));
    });
    Refill();
}

// The listener captures this view, so it must be detached before the view goes.
ProtocolLogView::~ProtocolLogView() { log_.SetListener(nullptr); }

void ProtocolLogView::Open() {
    show();
    raise();
    activateWindow();
}

// Starting from an empty box keeps frames from being listed twice.
void ProtocolLogView::Refill() {
    lines_->clear();
    for (const ProtocolFrame& frame : log_.Frames())
        lines_->appendPlainText(QString::fromStdString(CProtocolLog::FrameLine(frame)));
}

bool ProtocolLogView::SaveAs(const QString& path) { return log_.SaveAsText(path.toStdString()); }

void ProtocolLogView::ChooseFileAndSave() {
    const QString path = QFileDialog::getSaveFileName(this, "Save as text", "protocol-log.txt", "Text files (*.txt)");
    // An empty path means the chooser was cancelled: nothing is written and no warning appears.
    if (path.isEmpty()) return;
    if (!SaveAs(path)) QMessageBox::warning(this, "Protocol log", "Cannot write " + path);
}

}  // namespace mc
