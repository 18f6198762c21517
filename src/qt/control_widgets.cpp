#include "qt/control_widgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "qt/accessibility.h"
#include "qt/icon_captions.h"
#include "qt/icon_painter.h"
#include "qt/skin_button_widget.h"
#include "qt/view_units.h"

namespace mc {
namespace {

bool Has(const Control& c, ControlFlag flag) { return (c.flags & flag) != 0; }

// The model unchecks the rest of the group, so Qt must not do it on its own; Qt then takes
// the button for a check box, and the face says what it is.
class ModelRadioButton : public QRadioButton, public AccessibleFace {
public:
    ModelRadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
        setAutoExclusive(false);
        TakeOverInterface(*this);
    }

    QAccessible::Role AccessibleRole() const override { return QAccessible::RadioButton; }
    QString AccessibleName() const override { return text(); }
    void AddAccessibleState(QAccessible::State& state) const override {
        state.checkable = true;
        state.checked = isChecked();
    }
    bool Pressable() const override { return true; }
    void Press() override { click(); }
};

// A static picture: its words are its tooltip and its name.
class CIconLabel : public QLabel, public AccessibleFace {
public:
    explicit CIconLabel(QWidget* parent) : QLabel(parent) {
        setAlignment(Qt::AlignCenter);
        TakeOverInterface(*this);
    }

    void ShowIcon(int icon) {
        setPixmap(IconPixmap(icon, size()));
        setToolTip(IconCaption(icon));
        AnnounceChanges(*this);
    }

    QAccessible::Role AccessibleRole() const override { return QAccessible::Graphic; }
    QString AccessibleName() const override { return toolTip(); }
};

QWidget* NewWidget(const Control& c, QWidget* parent) {
    const QString caption = ControlText(c.text);
    switch (c.kind) {
        case ControlKind::PushButton:
            return new QPushButton(caption, parent);
        case ControlKind::PushLikeCheck: {
            auto* button = new QPushButton(caption, parent);
            button->setCheckable(true);
            return button;
        }
        case ControlKind::CheckBox:
            return new QCheckBox(caption, parent);
        case ControlKind::RadioButton:
            return new ModelRadioButton(caption, parent);
        case ControlKind::GroupBox:
            return new QGroupBox(caption, parent);
        case ControlKind::Label: {
            auto* label = new QLabel(caption, parent);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Has(c, CtlCentered) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
            if (Has(c, CtlBorder)) label->setFrameShape(QFrame::Box);
            return label;
        }
        case ControlKind::Icon:
            return new CIconLabel(parent);
        case ControlKind::Frame: {
            auto* frame = new QFrame(parent);
            frame->setFrameShape(QFrame::Box);
            frame->setFrameShadow(QFrame::Plain);
            return frame;
        }
        case ControlKind::Edit:
            if (Has(c, CtlMultiline)) {
                auto* edit = new QPlainTextEdit(parent);
                edit->setReadOnly(Has(c, CtlReadOnly));
                edit->setPlainText(caption);
                return edit;
            } else {
                auto* edit = new QLineEdit(caption, parent);
                edit->setReadOnly(Has(c, CtlReadOnly));
                return edit;
            }
        case ControlKind::DropList: {
            auto* combo = new QComboBox(parent);
            if (Has(c, CtlEditable)) {
                // Given its line edit, the list becomes editable without setEditable's building
                // of the drop-down, which waits for its first opening.
                auto* typed = new QLineEdit(combo);
                typed->setPalette(combo->palette());
                // A typed address is what was typed, as in a plain drop-down: the completer Qt
                // would make (a model of its own, built at the start) has nothing to do. A line
                // edit that comes with a completer gets none: it is lent one for that moment.
                QCompleter lent;
                typed->setCompleter(&lent);
                combo->setLineEdit(typed);
                typed->setCompleter(nullptr);
                combo->setInsertPolicy(QComboBox::NoInsert);
            }
            return combo;
        }
        case ControlKind::ListBox:
            return new QListWidget(parent);
        case ControlKind::Progress: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            return bar;
        }
    }
    return new QWidget(parent);
}

// What a control adds to its caption's width: a push button's frame, a check box's or radio
// button's indicator and spacing (as the style sizes them, without measuring the text).
int CaptionFrame(QWidget& widget, const QString& text) {
    const bool radio = qobject_cast<QRadioButton*>(&widget) != nullptr;
    if (radio || qobject_cast<QCheckBox*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(&widget);
        option.text = text;
        return widget.style()
            ->sizeFromContents(radio ? QStyle::CT_RadioButton : QStyle::CT_CheckBox, &option, QSize(0, 0), &widget)
            .width();
    }
    return qobject_cast<QAbstractButton*>(&widget) ? 4 : 0;
}

// Whether a caption fits with room to spare, from its characters' advances alone: the
// shaping that measures it exactly costs the start more than the rest of the control, and
// kerning moves a caption of this font by less than the margin.
bool PlainlyFits(QWidget& widget, const QString& text) {
    constexpr qreal kKerningMargin = 3;
    const QFontMetricsF metrics(widget.font());
    qreal width = CaptionFrame(widget, text) + kKerningMargin;
    for (const QChar character : text) {
        if (character.isSurrogate()) return false;
        width += metrics.horizontalAdvance(character);
    }
    return width <= widget.width();
}

// The layouts were made for a narrower dialog font: a caption that would be cut is drawn
// condensed until it fits.
void FitCaption(QWidget& widget, const QString& text) {
    if (text.isEmpty() || dynamic_cast<SkinButtonWidget*>(&widget) || dynamic_cast<CondensesOwnCaption*>(&widget) ||
        PlainlyFits(widget, text))
        return;
    QFont font = widget.font();
    for (int stretch = font.stretch() > 0 ? font.stretch() : 100; CaptionWidth(widget, text) > widget.width();) {
        if ((stretch -= kCondenseStep) < kNarrowestStretch) return;
        font.setStretch(stretch);
        widget.setFont(font);
    }
}

void ApplyText(QWidget& w, const Control& c) {
    const QString text = ControlText(c.text);
    if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
        button->setText(text);
        FitCaption(w, text);
    } else if (auto* group = qobject_cast<QGroupBox*>(&w)) {
        group->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(&w)) {
        if (c.kind != ControlKind::Icon) {
            label->setText(text);
            if (!text.contains('\n')) FitCaption(w, text);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(&w)) {
        if (combo->isEditable() && combo->currentText() != text) combo->setEditText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(&w)) {
        if (line->text() != text) line->setText(text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(&w)) {
        // Logs only grow: append the new tail instead of re-laying out the whole text.
        const QString shown = edit->toPlainText();
        if (shown == text) return;
        if (!shown.isEmpty() && text.startsWith(shown)) {
            edit->moveCursor(QTextCursor::End);
            edit->insertPlainText(text.mid(shown.size()));
        } else {
            edit->setPlainText(text);
            edit->moveCursor(QTextCursor::End);
        }
        edit->ensureCursorVisible();
    }
}

void ApplyItems(QWidget& w, const Control& c) {
    QStringList items;
    for (const std::string& item : c.items) items << ControlText(item);
    if (auto* combo = qobject_cast<QComboBox*>(&w)) {
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(c.selection);
        if (combo->isEditable() && c.selection < 0) combo->setEditText(ControlText(c.text));
    } else if (auto* list = qobject_cast<QListWidget*>(&w)) {
        list->clear();
        list->addItems(items);
        list->setCurrentRow(c.selection);
    }
}

void ApplySelection(QWidget& w, const Control& c) {
    if (auto* combo = qobject_cast<QComboBox*>(&w)) {
        QLineEdit* typed = combo->isEditable() && c.selection < 0 ? combo->lineEdit() : nullptr;
        if (!typed) {
            combo->setCurrentIndex(c.selection);
            return;
        }
        // No entry chosen any more: what is being typed stays, the caret where it was.
        const QString text = typed->text();
        const int caret = typed->cursorPosition();
        combo->setCurrentIndex(-1);
        typed->setText(text);
        typed->setCursorPosition(caret);
    } else if (auto* list = qobject_cast<QListWidget*>(&w)) list->setCurrentRow(c.selection);
}

}  // namespace

void ApplyColors(QWidget& w, std::optional<Color> text, std::optional<Color> back) {
    // A control that never had colours of its own has the parent's already.
    if (!text && !back && !w.testAttribute(Qt::WA_SetPalette)) return;
    // Only the roles set here override the parent's palette; unset colours inherit.
    QPalette palette;
    if (text) {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, ToQColor(*text));
    }
    if (back) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, ToQColor(*back));
    }
    w.setPalette(palette);
    w.setAutoFillBackground(back.has_value());
}

QString ControlText(const std::string& text) {
    QString result = QString::fromStdString(text);
    result.remove(QLatin1Char('\r'));
    return result;
}

QWidget* CreateControlWidget(const Control& control, QWidget* parent) {
    QWidget* widget = NewWidget(control, parent);
    QRect geometry = UnitsToPixels(control.rect);
    // A drop-down list's rectangle includes its open list; closed it is one line high.
    if (control.kind == ControlKind::DropList) geometry.setHeight(widget->sizeHint().height());
    widget->setGeometry(geometry);
    return widget;
}

int CaptionWidth(QWidget& widget, const QString& text) {
    if (qobject_cast<QCheckBox*>(&widget) || qobject_cast<QRadioButton*>(&widget)) return widget.sizeHint().width();
    return widget.fontMetrics().horizontalAdvance(text) + CaptionFrame(widget, text);
}

void ApplyControlState(QWidget& widget, const Control& c, ControlChange change) {
    const QSignalBlocker blocker(&widget);
    switch (change) {
        case ControlChange::Text:
            ApplyText(widget, c);
            break;
        case ControlChange::Check:
            if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
                if (button->isCheckable()) button->setChecked(c.check == kChecked);
            }
            break;
        case ControlChange::Enabled:
            widget.setEnabled(c.enabled);
            break;
        case ControlChange::Visible:
            // A control never hidden shows with its window.
            if (widget.isHidden() == c.visible) widget.setVisible(c.visible);
            break;
        case ControlChange::Items:
            ApplyItems(widget, c);
            break;
        case ControlChange::Selection:
            ApplySelection(widget, c);
            break;
        case ControlChange::Progress:
            if (auto* bar = qobject_cast<QProgressBar*>(&widget)) {
                bar->setRange(c.rangeMin, c.rangeMax);
                // Past the end the bar shows full, as one moved there a step at a time would:
                // Qt ignores a value out of its range.
                bar->setValue(c.rangeMin <= c.rangeMax ? std::clamp(c.position, c.rangeMin, c.rangeMax) : c.position);
            }
            break;
        case ControlChange::Colors:
            ApplyColors(widget, c.textColor, c.backColor);
            break;
        case ControlChange::Icon:
            if (auto* icon = dynamic_cast<CIconLabel*>(&widget)) icon->ShowIcon(c.icon);
            break;
        case ControlChange::Tooltip:
            // Screen readers take the tooltip as the description where none is set.
            widget.setToolTip(QString::fromStdString(c.tooltip));
            break;
    }
}

void ApplyAllControlState(QWidget& widget, const Control& control) {
    for (ControlChange change : {ControlChange::Text, ControlChange::Check, ControlChange::Enabled,
                                 ControlChange::Items, ControlChange::Selection, ControlChange::Progress,
                                 ControlChange::Colors, ControlChange::Icon, ControlChange::Visible})
        ApplyControlState(widget, control, change);
    // A skinned button brings its tooltip of its own; the model's is applied once it has one.
    if (!control.tooltip.empty()) ApplyControlState(widget, control, ControlChange::Tooltip);
}

}  // namespace mc
