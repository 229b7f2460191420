#pragma once

#include "platform/cancel_token.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace lumavo {

// A GET whose body goes to a file as it arrives: to "<targetPath>.part", moved onto targetPath only when
// complete, so an earlier file at targetPath stays whole until then.
struct DownloadRequest {
    QString url;
    QString targetPath;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // From the start until the reply's headers have arrived.
    std::optional<std::chrono::milliseconds> headersTimeout = std::chrono::milliseconds(30000);
    // The longest time without a byte arriving, counted from the start; none = no limit.
    std::optional<std::chrono::milliseconds> inactivityTimeout;
    // The whole call; none = no limit.
    std::optional<std::chrono::milliseconds> totalTimeout;
    // The most bytes the file may hold; the call fails (TooLarge) as soon as more arrive or are announced,
    // and the part file goes, also when resuming. None = no limit.
    std::optional<qint64> maxBytes;
    // Hash the file's bytes as they are written (a kept part's too), so the digest is ready at the end.
    bool sha256 = false;
    // Go on from an existing part file with a Range request, and keep the part file when the call fails.
    bool resume = false;
    bool sameOriginRedirectsOnly = false;
    // (bytes in the file so far, announced size or -1 when unknown); at most ten calls a second on the
    // client's clock, received never above the announced size.
    std::function<void(qint64 received, qint64 total)> onProgress;
    CancelToken cancel;
};

struct DownloadResult {
    enum class Failure {
        None,
        TimedOut,  // a limit of the request ran out
        Network,   // no answer, a broken body, an answer that does not fit the request
        Cancelled, // through the request's token
        Http,      // a status other than 200 or 206 (see status)
        Disk,      // the part file could not be written or moved into place
        TooLarge,  // more bytes than the request's maxBytes
    };
    Failure failure = Failure::None;
    int status = 0;       // of the last answer; 0 when none arrived
    qint64 bytes = 0;     // the finished file's size, or what the part file holds after a failure
    bool resumed = false; // the body went on from a part file
    QString sha256;       // the finished file's SHA-256 in lower-case hex, when asked for
    QString errorText;

    bool ok() const { return failure == Failure::None; }
};

} // namespace lumavo
