#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace lumavo::test {

class TestPlatform;

// A token in the service's form, "header.payload.sig" in base64url, carrying `payload` as given.
QString jwtOf(const QByteArray& payload);

// A token the access service takes as usable for `deviceId` until `expSecs` (seconds since the epoch).
QString deviceToken(const QString& deviceId, qint64 expSecs);

// Leaves the secure store as a login does: `deviceId` and a token for it, usable until `expSecs` or, by
// default, for an hour of the platform's clock. Returns the token.
QString logIn(TestPlatform& p, const QString& deviceId, std::optional<qint64> expSecs = {});

} // namespace lumavo::test
