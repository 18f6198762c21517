#pragma once
// The protocol log window: every frame of every page, sent and received, with its time,
// direction and link, newest last; "Clear" empties it, "Save as text" writes it to a file.
// It shows what the protocol log model holds and follows it as frames come.

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace mc {

class CProtocolLog;

class ProtocolLogView : public QWidget {
public:
    explicit ProtocolLogView(CProtocolLog& log, QWidget* parent = nullptr);
    ~ProtocolLogView() override;

    // Brings the window up, filled with what the log holds.
    void Open();
    // What "Save as text" writes, to `path`; false when the file cannot be written.
    bool SaveAs(const QString& path);

    QPlainTextEdit& Lines() const { return *lines_; }
    QPushButton& ClearButton() const { return *clear_; }

private:
    void Refill();
    void ChooseFileAndSave();

    CProtocolLog& log_;
    QPlainTextEdit* lines_;
    QPushButton* clear_;
    QPushButton* save_;
};

}  // namespace mc
