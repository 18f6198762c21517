#pragma once
// The face of a CSkinButton: per-state icon and colours, tooltip, border and cursor from the
// model, redrawn when the model asks. Clicks go to the owner like any button's. Without a
// caption of its own the button is named by its tooltip, which falls back to the words of
// its icon when the model gives none.

#include <QAbstractButton>

#include "app/skin_button.h"
#include "qt/accessibility.h"

namespace mc {

class SkinButtonWidget : public QAbstractButton, public AccessibleFace {
public:
    // The model must outlive the widget.
    SkinButtonWidget(CSkinButton& model, QWidget* parent);
    ~SkinButtonWidget() override;

    SkinState State() const;

    QAccessible::Role AccessibleRole() const override { return QAccessible::Button; }
    QString AccessibleName() const override;
    bool Pressable() const override { return true; }
    void Press() override { click(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ModelChanged();

    CSkinButton& model_;
};

}  // namespace mc
