#pragma once
// The face of a CSkinButton: per-state icon and colours, tooltip, border and cursor from the
// model, redrawn when the model asks. Clicks go to the owner like any button's.

#include <QAbstractButton>

#include "app/skin_button.h"

namespace mc {

class SkinButtonWidget : public QAbstractButton {
public:
    // The model must outlive the widget.
    SkinButtonWidget(CSkinButton& model, QWidget* parent);
    ~SkinButtonWidget() override;

    SkinState State() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ModelChanged();

    CSkinButton& model_;
};

}  // namespace mc
