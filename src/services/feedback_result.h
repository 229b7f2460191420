#pragma once

#include <QString>

namespace lumavo {

// The outcome of one content report: whether the service took it, and the snack bar's text.
struct FeedbackResult {
    bool ok = false;
    QString message;

    bool operator==(const FeedbackResult& other) const = default;
};

} // namespace lumavo
