#pragma once
// Names of each switcher's inputs and outputs and its presets, in one JSON file under the
// user's configuration folder, kept across restarts. A file that does not parse is refused
// with its line and column and left untouched: nothing is saved over it until it is fixed.
// {"switchers": {"hall": {"names": {"inputs": {"1": "Laptop"}, "outputs": {"A": "Projector"}},
//                         "presets": {"movie": {"routing": {"A": 2, "B": 2}}}}}}

#include <QJsonObject>
#include <QString>

namespace mc::server {

class PresetStore {
public:
    explicit PresetStore(QString path);

    const QString& Path() const { return path_; }
    // Why the file was refused; empty when it was read (or did not exist yet).
    const QString& LoadError() const { return loadError_; }

    QJsonObject Names(const QString& switcher) const;
    QJsonObject Presets(const QString& switcher) const;
    bool HasPreset(const QString& switcher, const QString& preset) const {
        return Presets(switcher).contains(preset);
    }

    // Each false with `error` when the file cannot take it; nothing changes then.
    bool SetNames(const QString& switcher, const QJsonObject& names, QString& error);
    bool SavePreset(const QString& switcher, const QString& preset, const QJsonObject& routing,
                    QString& error);
    bool DeletePreset(const QString& switcher, const QString& preset, QString& error);
    // Refused when a preset is named `to` already.
    bool RenamePreset(const QString& switcher, const QString& from, const QString& to,
                      QString& error);

private:
    QJsonObject Switcher(const QString& switcher) const;
    bool Store(const QString& switcher, const QJsonObject& entry, QString& error);

    QString path_;
    QString loadError_;
    QJsonObject root_;
};

}  // namespace mc::server
