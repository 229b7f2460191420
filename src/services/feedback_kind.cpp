/*
 * Maps each feedback kind to its wire name, chip label and hint text, and maps a wire name back to
 * a kind. In each switch `other` breaks to the return after it, so that return also answers for
 * any value outside the four enumerators.
 */
#include "services/feedback_kind.h"

namespace lumavo {

QString FeedbackKind::wire() const {
    switch (m_value) {
    case typo:
        return QStringLiteral("typo");
    case pronunciation:
        return QStringLiteral("pronunciation");
    case content:
        return QStringLiteral("content");
    case other:
        break;
    }
    return QStringLiteral("other");
}

QString FeedbackKind::label() const {
    switch (m_value) {
    case typo:
        return QStringLiteral("错别字");
    case pronunciation:
        return QStringLiteral("读音读错");
    case content:
        return QStringLiteral("内容有误");
    case other:
        break;
    }
    return QStringLiteral("其他建议");
}

QString FeedbackKind::hint() const {
    switch (m_value) {
    case typo:
        return QStringLiteral("比如：第3里「妥帖」写成了「妥贴」");
    case pronunciation:
        return QStringLiteral("比如：录音把「桔梗」读成了「结梗」");
    case content:
        return QStringLiteral("比如：这节的经文引用章节号不对");
    case other:
        break;
    }
    return QStringLiteral("写下你的建议…");
}

// Tries the four kinds in chip order and compares wire names exactly, so "Typo", an empty string
// or any unknown name gives nullopt.
std::optional<FeedbackKind> FeedbackKind::fromWire(const QString& wire) {
    for (FeedbackKind k : values())
        if (k.wire() == wire)
            return k;
    return std::nullopt;
}

} // namespace lumavo
