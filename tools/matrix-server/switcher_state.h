#pragma once
// A switcher's state as its session knows it, in plain values: each field is replaced
// whole, and the JSON the API and the stream show is made afresh whenever it is told, so
// nothing grows with the commands a server runs (a JSON object changed in place for ever
// keeps the bytes of every value it replaced).

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <array>

namespace mc::server {

struct SwitcherState {
    QString name;
    QString via;
    QString link = "connecting";  // "connecting", "up", "down"
    bool busy = false;
    QString error;             // why the link is down
    QString unreachableSince;  // when it went down
    QString lastSeen;          // when the switcher last replied, read-backs included
    std::array<int, 4> routing{};  // the input on outputs A ... D; 0 until read back
    // As the device told them last; undefined (not shown) until it did.
    QJsonValue device{QJsonValue::Undefined};
    QJsonValue inputs{QJsonValue::Undefined};
    QJsonValue outputs{QJsonValue::Undefined};
    QJsonValue edid{QJsonValue::Undefined};
    QJsonValue beep{QJsonValue::Undefined};

    bool RoutingKnown() const { return routing[0] != 0; }
    QJsonObject Routing() const;
    QJsonObject ToJson() const;
};

}  // namespace mc::server
