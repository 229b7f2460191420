#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

// Turns page text into speech pieces: short trimmed texts, each with the language key of the voice that
// reads it ("zh", "en", "he", "el"). Rule lines, table marks, emoji, bullets and pinyin notes are removed,
// scripture references and years spelled out (spoken_forms.h), passages in a script without a voice folded
// into their neighbours. Pure functions.
namespace lumavo::speech {

struct SpeechPiece {
    QString text;
    QString lang;
    bool operator==(const SpeechPiece&) const = default;
};

enum class ScriptKind { Han, Latin, Hebrew, Greek, Other };

// The cleaned, script-split and merged pieces of text, in reading order; voiceLangs are the language keys
// the engine has a voice for.
QList<SpeechPiece> buildSpeechPieces(const QString& text, const QSet<QString>& voiceLangs);
// Every piece cut into chunks of at most 160 characters at sentence ends, each keeping its language.
QList<SpeechPiece> splitSpeechPieces(const QList<SpeechPiece>& pieces);
QStringList splitForSpeech(const QString& text);

// The steps, for their tests.
QString cleanLine(const QString& line, bool hasGreekVoice, bool hasHebrewVoice);
QList<SpeechPiece> splitByScript(const QString& line);
QList<SpeechPiece> mergePieces(const QList<SpeechPiece>& pieces, const QSet<QString>& keepLangs);
QString stripRunes(const QString& text, const std::function<bool(char32_t)>& test);
bool isDecoration(char32_t codePoint);
ScriptKind scriptOf(char32_t codePoint);

} // namespace lumavo::speech
