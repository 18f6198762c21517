#pragma once
// The API's commands: their bodies checked (a text for the 400 when one is wrong) and the
// jobs they queue, each driving the program's pages through matrix-ctl's command rows.

#include <QJsonObject>
#include <QString>

#include "switcher_session.h"

namespace mc::server {

struct CheckedJob {
    Job job;
    QString error;  // set: the body was wrong, no job
};

// {"output": "C", "input": 3}
CheckedJob RouteJob(const QJsonObject& body);
// {"routing": {"A": 1, "C": 3}}: the outputs in order A ... D, one switch each.
CheckedJob SalvoJob(const QJsonObject& body);
// A preset's routing as a salvo, with its name in each progress event.
Job RecallJob(const QString& preset, const QJsonObject& routing);
// Status, the EDID lines and the routing.
Job ReadBackJob();
// {"on": true}
CheckedJob BeepJob(const QJsonObject& body);
// {"input": 2 | "all", "mode": 1 ... 16 | "1080p,Dolby/DTS 5.1"}
CheckedJob EdidSetJob(const QJsonObject& body);
// {"output": "A", "input": 2 | "all"}
CheckedJob EdidCopyJob(const QJsonObject& body);

// How long the client waits for its answer, from a "Prefer: wait=SECONDS" header (1 ...
// 3600); 0 when it says nothing of it.
int ClientWaitMs(const QByteArray& prefer);

// A routing of one to four outputs "A" ... "D", each an input 1 ... 4; an empty text when
// it is one.
QString CheckRouting(const QJsonValue& routing);

}  // namespace mc::server
