#pragma once

#include "core/mp3_frames.h"
#include "platform/media_export.h"

#include <QFile>
#include <QIODevice>
#include <QList>

namespace lumavo {

// A read-only view of an MP3 file that holds only its playable frames (Mp3Frames): what the player reads
// in place of a joined recording, so it shows the whole length and seeks anywhere. The file is never
// written, and only a few kilobytes of it are in memory at a time.
class LUMAVO_AUDIO Mp3PlaybackDevice : public QIODevice {
    Q_OBJECT
public:
    explicit Mp3PlaybackDevice(const QString& path, QObject* parent = nullptr);

    // Opens the file and finds its frames; a file without any plays as it is.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;
    // The ranges of the file that are shown, in order.
    const QList<Mp3Frames::Range>& ranges() const { return m_ranges; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile m_file;
    QList<Mp3Frames::Range> m_ranges;
    QList<qint64> m_starts; // where each range begins in the view
    qint64 m_size = 0;
};

} // namespace lumavo
