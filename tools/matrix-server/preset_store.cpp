#include "preset_store.h"

#include "json_file.h"

namespace mc::server {

// A missing file is no error: root_ stays empty and later saves are allowed. Any other failed read
// sets loadError_, which makes Store refuse.
PresetStore::PresetStore(QString path) : path_(std::move(path)) {
    const JsonRead read = ReadJsonFile(path_);
    if (read.object)
        root_ = *read.object;
    else if (!read.missing)
        loadError_ = read.error;
}

QJsonObject PresetStore::Switcher(const QString& switcher) const {
    // An absent key yields an empty object at each step, so an unknown switcher reads as {}.
    return root_.value("switchers").toObject().value(switcher).toObject();
}

QJsonObject PresetStore::Names(const QString& switcher) const {
    QJsonObject names = Switcher(switcher).value("names").toObject();
    for (const char* side : {"inputs", "outputs"})
        if (!names.value(side).isObject()) names[side] = QJsonObject{};
    return names;
}

QJsonObject PresetStore::Presets(const QString& switcher) const {
    return Switcher(switcher).value("presets").toObject();
}

bool PresetStore::Store(const QString& switcher, const QJsonObject& entry, QString& error) {
    if (!loadError_.isEmpty()) {
        error = loadError_ + " (fix the file or move it away; nothing is saved over it)";
        return false;
    }
    QJsonObject root = root_;
    QJsonObject switchers = root.value("switchers").toObject();
    switchers[switcher] = entry;
    root["switchers"] = switchers;
    if (!WriteJsonFileAtomically(path_, root, error)) return false;
    root_ = root;
    return true;
}

bool PresetStore::SetNames(const QString& switcher, const QJsonObject& names, QString& error) {
    // Starting from the full entry keeps the switcher's presets when only its names change.
    QJsonObject entry = Switcher(switcher);
    QJsonObject merged = Names(switcher);
    for (const char* side : {"inputs", "outputs"}) {
        QJsonObject kept = merged.value(side).toObject();
        const QJsonObject given = names.value(side).toObject();
        // Merges key by key: {"1": "Laptop", "2": "Camera"} given {"1": "", "3": "PC"} becomes
        // {"2": "Camera", "3": "PC"}.
        for (auto it = given.begin(); it != given.end(); ++it) {
            if (it.value().toString().isEmpty())
                kept.remove(it.key());  // "" takes a name away
            else
                kept[it.key()] = it.value();
        }
        merged[side] = kept;
    }
    entry["names"] = merged;
    return Store(switcher, entry, error);
}

bool PresetStore::SavePreset(const QString& switcher, const QString& preset,
                             const QJsonObject& routing, QString& error) {
    QJsonObject entry = Switcher(switcher);
    QJsonObject presets = entry.value("presets").toObject();
    presets[preset] = QJsonObject{{"routing", routing}};
    entry["presets"] = presets;
    return Store(switcher, entry, error);
}

bool PresetStore::DeletePreset(const QString& switcher, const QString& preset, QString& error) {
    QJsonObject entry = Switcher(switcher);
    QJsonObject presets = entry.value("presets").toObject();
    // Removing a preset that is not there is no error; the file is written all the same.
    presets.remove(preset);
    entry["presets"] = presets;
    return Store(switcher, entry, error);
}

bool PresetStore::RenamePreset(const QString& switcher, const QString& from, const QString& to,
                               QString& error) {
    QJsonObject entry = Switcher(switcher);
    QJsonObject presets = entry.value("presets").toObject();
    if (presets.contains(to)) return error = "a preset named " + to + " is kept already", false;
    presets[to] = presets.take(from);
    entry["presets"] = presets;
    return Store(switcher, entry, error);
}

}  // namespace mc::server
