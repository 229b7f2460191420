#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace lumavo {

// A Chinese voice of the speech engine.
struct TtsVoice {
    QString name;
    QString locale;
    QString gender; // "female", "male" or empty

    // "女声 · name", "男声 · name" or the bare name.
    QString label() const;
    bool operator==(const TtsVoice&) const = default;
};

namespace tts {

// The language key ("zh", "el", "he", "la", "en") of an engine language or locale text, or empty.
QString langKeyOf(const QString& text);
// "female", "male" or empty, from the engine's gender text or else the voice's name.
QString genderOfVoice(const QString& engineGender, const QString& name);
// The engine language to read Chinese with; "zh-CN" when the engine lists none.
std::optional<QString> pickChinese(const QStringList& languages);
// Female 0, male 1, other 2.
int genderRank(const QString& gender);
// The speed word of a rate.
QString rateLabel(double rate);

} // namespace tts

} // namespace lumavo
