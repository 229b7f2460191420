#pragma once

#include <QString>
#include <array>
#include <optional>

namespace lumavo {

// What a content report is about. The wire value is the name; the label and hint are the sheet's.
class FeedbackKind {
public:
    enum Value { typo = 0, pronunciation = 1, content = 2, other = 3 };

    constexpr FeedbackKind(Value v = typo) : m_value(v) {}
    constexpr Value value() const { return m_value; }
    constexpr operator Value() const { return m_value; }

    // "typo", "pronunciation", "content", "other".
    QString wire() const;
    // The chip text: "错别字", "读音读错", "内容有误", "其他建议".
    QString label() const;
    // The text field's hint while this kind is selected.
    QString hint() const;

    // Every kind in chip order.
    static constexpr std::array<FeedbackKind, 4> values() { return {typo, pronunciation, content, other}; }
    static std::optional<FeedbackKind> fromWire(const QString& wire);

private:
    Value m_value;
};

} // namespace lumavo
