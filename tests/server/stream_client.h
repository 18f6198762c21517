#pragma once
// A client of the server's live stream on the Qt event loop: every event it hears, kept in
// order, and a bounded wait for one.

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>
#include <functional>
#include <vector>

namespace mc::test {

class StreamClient {
public:
    explicit StreamClient(const QUrl& url) {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
            events.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        socket_.open(url);
    }

    // The first event from the one after the last found on for which `holds` is true, within
    // `timeoutMs`; an empty object when none came.
    QJsonObject WaitFor(const std::function<bool(const QJsonObject&)>& holds,
                        int timeoutMs = 10'000) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (; next_ < events.size(); ++next_)
                if (holds(events[next_])) {
                    found_ = events[next_++];
                    loop.quit();
                    return;
                }
        });
        found_ = {};
        timer.start(timeoutMs);
        poll.start(5);
        loop.exec();
        return found_;
    }

    // Sends `text` to the server, written out to the socket at once.
    void Send(const QString& text) {
        socket_.sendTextMessage(text);
        socket_.flush();
    }

    std::vector<QJsonObject> events;

private:
    QWebSocket socket_;
    std::size_t next_ = 0;
    QJsonObject found_;
};

// A state event of `switcher` whose state `holds`.
inline std::function<bool(const QJsonObject&)> StateOf(const char* switcher,
                                                       bool (*holds)(const QJsonObject&)) {
    return [switcher, holds](const QJsonObject& event) {
        return event.value("type") == "state" && event.value("switcher") == switcher &&
               holds(event.value("state").toObject());
    };
}

}  // namespace mc::test
