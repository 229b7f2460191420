#pragma once

#include "platform/assets.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace lumavo::test {

// The packaged course with a test's own files laid over it: a path in `files` reads as given, one in
// `missing` as absent, any other from the real package. Counts the reads of each path.
class CourseFiles : public Assets {
public:
    QHash<QString, QByteArray> files;
    QSet<QString> missing;
    mutable QHash<QString, int> reads;

    std::optional<QByteArray> read(const QString& path) const override {
        ++reads[path];
        if (missing.contains(path))
            return std::nullopt;
        if (auto it = files.constFind(path); it != files.constEnd())
            return *it;
        return m_real.read(path);
    }

private:
    ResourceAssets m_real;
};

} // namespace lumavo::test
