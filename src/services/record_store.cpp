/*
 * Keeps the versions of one preference key as a version array. readStrict() decodes the key and
 * sorts it by time, and read() wraps it so that any failure gives an empty list. add() and
 * remove() read strictly, change the list and pass it to write(), which drops the key once the
 * list is empty. readAll() is texts() followed by decodeAll(), so the store is touched only while
 * the texts are collected, and decoding can run elsewhere.
 */
#include "services/record_store.h"

#include "core/text_util.h"
#include "core/version_array.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"

namespace lumavo {

QList<RecordVersion> RecordStore::readStrict(const QString& key) {
    auto stored = Platform::prefs().getString(key);
    // A missing key gives no versions and skips decoding.
    if (!stored)
        return {};
    auto versions = VersionArray::decode(*stored);
    VersionArray::sortByTime(versions);
    return versions;
}

QList<RecordVersion> RecordStore::read(const QString& key) {
    try {
        return readStrict(key);
    } catch (const std::exception&) {
        return {};
    }
}

void RecordStore::write(const QString& key, const QList<RecordVersion>& versions) {
    // An empty list removes the key instead of storing an empty array, so removing the last
    // version removes the key too.
    if (versions.isEmpty())
        Platform::prefs().remove(key);
    else
        Platform::prefs().setString(key, VersionArray::encode(versions));
}

void RecordStore::add(const QString& key, const QString& text) {
    const QString t = text::trimmed(text);
    if (t.isEmpty())
        return;
    // readStrict() rather than read(): a failing read throws before the write, so the key is never
    // overwritten with the new version alone.
    auto versions = readStrict(key);
    versions.append(RecordVersion::make(t, Platform::clock().now()));
    write(key, versions);
}

void RecordStore::remove(const QString& key, const QString& id) {
    auto versions = readStrict(key);
    versions.removeIf([&id](const RecordVersion& v) { return v.id == id; });
    write(key, versions);
}

void RecordStore::clear(const QString& key) {
    Platform::prefs().remove(key);
}

QMap<QString, QList<RecordVersion>> RecordStore::readAll(const Accepts& accepts, bool sorted) {
    return decodeAll(texts(accepts), accepts, sorted);
}

RecordStore::Texts RecordStore::texts(const Accepts& accepts) {
    Texts out;
    QStringList keys;
    try {
        keys = Platform::prefs().keys();
    } catch (const std::exception&) {
        // If the key list itself cannot be read, there are no texts at all.
        return out;
    }
    for (const QString& key : keys) {
        if (!accepts(key))
            continue;
        try {
            if (auto stored = Platform::prefs().getString(key))
                out.append({key, std::move(*stored)});
        } catch (const std::exception&) {
            continue;
        }
    }
    return out;
}

QMap<QString, QList<RecordVersion>> RecordStore::decodeAll(const Texts& texts, const Accepts& accepts,
                                                           bool sorted) {
    QMap<QString, QList<RecordVersion>> out;
    for (const auto& [key, stored] : texts) {
        // accepts is asked again because the texts may have been collected under a wider filter.
        if (stored.isEmpty() || !accepts(key))
            continue;
        try {
            auto versions = VersionArray::decode(stored);
            // A decoded but empty array is left out, the same as a missing key.
            if (versions.isEmpty())
                continue;
            if (sorted)
                VersionArray::sortByTime(versions);
            out.insert(key, versions);
        } catch (const std::exception&) {
            continue;
        }
    }
    return out;
}

} // namespace lumavo
