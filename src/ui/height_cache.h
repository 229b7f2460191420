#pragma once

#include <QHash>

namespace lumavo {

// Heights a wrapped text gave, by width. A layout pass asks a label for several widths, each many times,
// and every answer lays the whole text out again; the owner clears it when its text, font or style change.
//
//     return m_heights.at(width, [&](int w) { return QLabel::heightForWidth(w); });
class HeightCache {
public:
    template <typename Measure> int at(int width, Measure measure) {
        if (auto it = m_heights.constFind(width); it != m_heights.constEnd())
            return *it;
        if (m_heights.size() > 16)
            m_heights.clear();
        const int height = measure(width);
        m_heights.insert(width, height);
        return height;
    }
    void clear() { m_heights.clear(); }

private:
    QHash<int, int> m_heights;
};

} // namespace lumavo
