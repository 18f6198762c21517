#pragma once
// The ports as the API and MQTT name them: inputs "1" ... "4", outputs "A" ... "D" in
// capitals only, since they are the keys of routings and names. matrix-ctl's readers.

#include <QString>
#include <optional>

#include "ctl_commands.h"

namespace mc::server {

inline std::optional<int> InputPort(const QString& text) {
    return ctl::InputNumber(text.toStdString());
}

inline std::optional<int> OutputPort(const QString& text) {
    const std::optional<int> output = ctl::OutputNumber(text.toStdString());
    if (output && ctl::OutputLetter(*output) == text.toStdString()) return output;
    return std::nullopt;
}

inline QString OutputLetter(int output) {
    return QString::fromStdString(ctl::OutputLetter(output));
}

}  // namespace mc::server
