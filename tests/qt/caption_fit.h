#pragma once
// Every caption a page shows fits its control: a static text, button, check box or radio
// button cut at its edge hides words from the operator.

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <string>
#include <vector>

#include "platform/window.h"
#include "qt/control_widgets.h"
#include "qt/skin_button_widget.h"
#include "qt/window_view.h"

namespace mc::test {

// "id 'caption' needs N px, has M" for each shown caption that does not fit.
inline std::vector<std::string> CutCaptions(Window& window) {
    WindowView view(window);
    std::vector<std::string> cut;
    for (const Control& control : window.Items()) {
        const int id = control.id;
        QWidget* widget = view.ControlWidget(id);
        if (!widget || !control.visible || (control.flags & CtlHidden)) continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
        // An icon button shows its icon, not its caption.
        if (text.isEmpty() || text.contains('\n') || dynamic_cast<SkinButtonWidget*>(widget)) continue;
        const int needed = CaptionWidth(*widget, text);
        if (needed > widget->width())
            cut.push_back(std::to_string(id) + " '" + text.toStdString() + "' needs " + std::to_string(needed) +
                          " px, has " + std::to_string(widget->width()));
    }
    return cut;
}

}  // namespace mc::test
